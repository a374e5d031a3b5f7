#pragma once

// TestCertificates: throw-away TLS material made with the openssl command in a directory:
// - ca.crt / ca.key: a certificate authority the tests trust;
// - server.crt / server.key: issued by that authority for 127.0.0.1 and localhost;
// - otherhost.crt / otherhost.key: issued by that authority for another host name only;
// - selfsigned.crt / selfsigned.key: for 127.0.0.1, signed by itself, trusted by nobody.
// Keys are P-256, which openssl makes at once.

#include <QString>

namespace corvane::test {

class TestCertificates
{
public:
    // The openssl program, or an empty text when it is not installed.
    static QString opensslProgram();

    // Writes the files above into `directory`; false with `error` set when openssl fails.
    static bool make(const QString& directory, QString* error);
};

} // namespace corvane::test
