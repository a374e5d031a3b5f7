/*
 * Drives the openssl command line to fill one directory with a small set of keys and certificates
 * for TLS tests. Every step goes through one process wrapper, and the steps share nothing but
 * files: the authority is written first, and the issued certificates are then signed with its
 * files. The steps are chained so that the first failure stops the rest and leaves its message in
 * `error`.
 */
#include "support/TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace corvane::test {

namespace {

bool run(const QString& directory, const QStringList& arguments, QString* error)
{
    // The working directory lets the commands name files without a path, so `ca.crt` means the
    // same file to each step.
    QProcess openssl;
    openssl.setWorkingDirectory(directory);
    openssl.start(TestCertificates::opensslProgram(), arguments);
    // A false waitForFinished covers a program that did not start as well as one still running
    // after 60 seconds; the other two tests catch a crash and a nonzero exit.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed: ")
            + QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    return true;
}

// The key is left unencrypted because the server loads it without a passphrase.
QStringList newKey(const QString& name)
{
    return { QStringLiteral("-newkey"),    QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"),   QStringLiteral("ec_paramgen_curve:prime256v1"),
             QStringLiteral("-noenc"),     QStringLiteral("-keyout"),
             name + QStringLiteral(".key") };
}

// A certificate for `name` issued by ca.crt, valid for the hosts in `subjectAltName`.
bool issue(const QString& directory, const QString& name, const QString& subjectAltName, QString* error)
{
    // The extensions go through a file because `x509 -req` does not take them over from the
    // signing request by default.
    const QString extensions = name + QStringLiteral(".ext");
    QFile file(directory + QLatin1Char('/') + extensions);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + file.fileName();
        return false;
    }
    file.write("subjectAltName=" + subjectAltName.toUtf8()
               + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    // Closing flushes the text, so the openssl process started next reads a complete file.
    file.close();
    // The request must exist before it can be signed. For `server` the two commands leave
    // server.key and server.csr, then server.crt.
    return run(directory,
               QStringList { QStringLiteral("req"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                             QStringLiteral("-out"), name + QStringLiteral(".csr") }
                   + newKey(name),
               error)
        && run(directory,
               { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
                 QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                 QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                 QStringLiteral("-extfile"), extensions, QStringLiteral("-out"), name + QStringLiteral(".crt") },
               error);
}

} // namespace

QString TestCertificates::opensslProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("openssl"));
}

bool TestCertificates::make(const QString& directory, QString* error)
{
    const auto selfSigned = [&](const QString& name, const QString& subject, const QStringList& extensions) {
        QStringList arguments { QStringLiteral("req"),  QStringLiteral("-x509"),      QStringLiteral("-days"),
                                QStringLiteral("2"),    QStringLiteral("-subj"),      subject,
                                QStringLiteral("-out"), name + QStringLiteral(".crt") };
        for (const QString& extension : extensions)
            arguments << QStringLiteral("-addext") << extension;
        return run(directory, arguments + newKey(name), error);
    };
    // The authority comes first because both issue() calls sign with ca.crt and ca.key.
    return selfSigned(QStringLiteral("ca"), QStringLiteral("/CN=Corvane Test CA"),
                      { QStringLiteral("basicConstraints=critical,CA:TRUE"),
                        QStringLiteral("keyUsage=critical,keyCertSign,cRLSign") })
        && issue(directory, QStringLiteral("server"), QStringLiteral("IP:127.0.0.1,DNS:localhost"), error)
        && issue(directory, QStringLiteral("otherhost"), QStringLiteral("DNS:other.example"), error)
        && selfSigned(QStringLiteral("selfsigned"), QStringLiteral("/CN=127.0.0.1"),
                      { QStringLiteral("subjectAltName=IP:127.0.0.1") });
}

} // namespace corvane::test
