// corvane-scan's pieces: the browser-style UTF-8 decoder, the encoder, the command line and the
// text report. Decoder expectations are what TextDecoder('utf-8', { ignoreBOM: true }) gives.

#include "tools/corvane-scan/CommandLine.h"
#include "tools/corvane-scan/TextReport.h"
#include "tools/corvane-scan/Utf8.h"

#include <QTest>

#include <string>
#include <vector>

using namespace corvane;

Q_DECLARE_METATYPE(std::u16string)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

std::u16string units(std::initializer_list<char16_t> list)
{
    return std::u16string(list);
}

} // namespace

class CorvaneScanUnitTest : public QObject
{
    Q_OBJECT

private slots:
    void decodeUtf8_data();
    void decodeUtf8();
    void encodeUtf8_data();
    void encodeUtf8();
    void commandLine_data();
    void commandLine();
    void textReportNeverPrintsMatchedText();
};

void CorvaneScanUnitTest::decodeUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::u16string>("expected");

    QTest::newRow("ASCII") << QByteArray::fromHex("616263") << units({ u'a', u'b', u'c' });
    QTest::newRow("leading byte-order mark is kept") << QByteArray::fromHex("efbbbf61") << units({ 0xFEFF, u'a' });
    QTest::newRow("two-byte sequence") << QByteArray::fromHex("c3a9") << units({ 0x00E9 });
    QTest::newRow("smallest three-byte sequence") << QByteArray::fromHex("e0a080") << units({ 0x0800 });
    QTest::newRow("four-byte sequence becomes a pair") << QByteArray::fromHex("f09f9880") << units({ 0xD83D, 0xDE00 });
    QTest::newRow("U+10FFFF") << QByteArray::fromHex("f48fbfbf") << units({ 0xDBFF, 0xDFFF });
    QTest::newRow("lone continuation byte") << QByteArray::fromHex("80") << units({ 0xFFFD });
    QTest::newRow("overlong C0 80: two replacements") << QByteArray::fromHex("c080") << units({ 0xFFFD, 0xFFFD });
    QTest::newRow("overlong E0 80 80: three replacements")
        << QByteArray::fromHex("e08080") << units({ 0xFFFD, 0xFFFD, 0xFFFD });
    QTest::newRow("encoded surrogate ED A0 80: three replacements")
        << QByteArray::fromHex("eda080") << units({ 0xFFFD, 0xFFFD, 0xFFFD });
    QTest::newRow("truncated sequence then ASCII: one replacement")
        << QByteArray::fromHex("e28241") << units({ 0xFFFD, u'A' });
    QTest::newRow("truncated sequence at the end: one replacement")
        << QByteArray::fromHex("f09f98") << units({ 0xFFFD });
    QTest::newRow("beyond U+10FFFF: four replacements")
        << QByteArray::fromHex("f4908080") << units({ 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD });
    QTest::newRow("F5 lead byte: four replacements")
        << QByteArray::fromHex("f5808080") << units({ 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD });
    QTest::newRow("FF byte") << QByteArray::fromHex("ff41") << units({ 0xFFFD, u'A' });
    QTest::newRow("lead byte interrupted by a lead byte") << QByteArray::fromHex("c3c3a9") << units({ 0xFFFD, 0x00E9 });
    QTest::newRow("NUL stays") << QByteArray::fromHex("610062") << units({ u'a', 0, u'b' });
    QTest::newRow("empty") << QByteArray() << std::u16string();
}

void CorvaneScanUnitTest::decodeUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::u16string, expected);
    QCOMPARE(tools::decodeUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))), expected);
}

void CorvaneScanUnitTest::encodeUtf8_data()
{
    QTest::addColumn<std::u16string>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ASCII and BMP") << units({ u'a', 0x00E9, 0xFEFF }) << QByteArray::fromHex("61c3a9efbbbf");
    QTest::newRow("pair") << units({ 0xD83D, 0xDE00 }) << QByteArray::fromHex("f09f9880");
    QTest::newRow("lone high surrogate") << units({ 0xD83D, u'x' }) << QByteArray::fromHex("efbfbd78");
    QTest::newRow("lone low surrogate") << units({ u'x', 0xDE00 }) << QByteArray::fromHex("78efbfbd");
    QTest::newRow("reversed pair") << units({ 0xDE00, 0xD83D }) << QByteArray::fromHex("efbfbdefbfbd");
}

void CorvaneScanUnitTest::encodeUtf8()
{
    QFETCH(std::u16string, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(tools::encodeUtf8(text)), expected);
}

void CorvaneScanUnitTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // empty: parses
    QTest::addColumn<QString>("format"); // text, json or sanitized
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QStringList>("inputs");

    QTest::newRow("no arguments read standard input")
        << QStringList() << QString() << QStringLiteral("text") << 1 << QStringList { QStringLiteral("-") };
    QTest::newRow("options with separate values")
        << QStringList { QStringLiteral("--format"), QStringLiteral("json"),  QStringLiteral("--repeat"),
                         QStringLiteral("7"),        QStringLiteral("a.txt"), QStringLiteral("-") }
        << QString() << QStringLiteral("json") << 7 << QStringList { QStringLiteral("a.txt"), QStringLiteral("-") };
    QTest::newRow("options with equals") << QStringList { QStringLiteral("--format=sanitized"),
                                                          QStringLiteral("--repeat=2"), QStringLiteral("b") }
                                         << QString() << QStringLiteral("sanitized") << 2
                                         << QStringList { QStringLiteral("b") };
    QTest::newRow("double dash ends the options")
        << QStringList { QStringLiteral("--"), QStringLiteral("--stats") } << QString() << QStringLiteral("text") << 1
        << QStringList { QStringLiteral("--stats") };
    QTest::newRow("unknown option") << QStringList { QStringLiteral("--verbose") }
                                    << QStringLiteral("unknown option --verbose") << QString() << 0 << QStringList();
    QTest::newRow("unknown format") << QStringList { QStringLiteral("--format"), QStringLiteral("xml") }
                                    << QStringLiteral("unknown format 'xml' (text, json or sanitized)") << QString()
                                    << 0 << QStringList();
    QTest::newRow("repeat zero") << QStringList { QStringLiteral("--repeat=0") }
                                 << QStringLiteral("--repeat needs a whole number of at least 1, not '0'") << QString()
                                 << 0 << QStringList();
    QTest::newRow("repeat not a number") << QStringList { QStringLiteral("--repeat"), QStringLiteral("3x") }
                                         << QStringLiteral("--repeat needs a whole number of at least 1, not '3x'")
                                         << QString() << 0 << QStringList();
    QTest::newRow("missing value") << QStringList { QStringLiteral("--policy") }
                                   << QStringLiteral("option --policy needs a value") << QString() << 0
                                   << QStringList();
    QTest::newRow("flag with a value") << QStringList { QStringLiteral("--stats=1") }
                                       << QStringLiteral("option --stats takes no value") << QString() << 0
                                       << QStringList();
}

void CorvaneScanUnitTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, format);
    QFETCH(int, repeat);
    QFETCH(QStringList, inputs);

    std::vector<std::string> args;
    for (const QString& argument : arguments)
        args.push_back(argument.toStdString());
    const tools::CommandLineResult result = tools::parseCommandLine(args);
    QCOMPARE(QString::fromStdString(result.error), error);
    if (!error.isEmpty())
        return;
    static const char* const FORMATS[] = { "text", "json", "sanitized" };
    QCOMPARE(QString::fromLatin1(FORMATS[static_cast<int>(result.commandLine.format)]), format);
    QCOMPARE(result.commandLine.repeat, repeat);
    QStringList actualInputs;
    for (const std::string& input : result.commandLine.inputs)
        actualInputs.append(QString::fromStdString(input));
    QCOMPARE(actualInputs, inputs);
}

void CorvaneScanUnitTest::textReportNeverPrintsMatchedText()
{
    policy::ScanResult result;
    result.hasDetections = true;
    result.overallAction = policy::Action::BLOCK;
    result.detections.push_back({ policy::Category::SECRET_TOKEN,
                                  policy::Severity::CRITICAL,
                                  policy::Action::BLOCK,
                                  { { u"AKIAIOSFODNN7EXAMPLE", 3, 23, u"[REDACTED_AWS_KEY]" } },
                                  u"AWS access key ID detected" });
    const std::string report = tools::textReport("notes.txt", result);
    QCOMPARE(QString::fromStdString(report),
             QStringLiteral("notes.txt: BLOCK, 1 detection\n"
                            "  SECRET_TOKEN CRITICAL BLOCK, 1 match at 3-23: AWS access key ID detected\n"));
    QVERIFY(report.find("AKIA") == std::string::npos);
}

QTEST_GUILESS_MAIN(CorvaneScanUnitTest)
#include "CorvaneScanUnitTest.moc"
