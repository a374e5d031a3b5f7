// corvane-scan's pieces: the command line and the text report.

#include "tools/corvane-scan/CommandLine.h"
#include "tools/corvane-scan/TextReport.h"

#include <QTest>

#include <string>
#include <vector>

using namespace corvane;

Q_DECLARE_METATYPE(std::vector<std::string>)

class CorvaneScanUnitTest : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void textReportNeverPrintsMatchedText();
    void preciseIsOffUnlessAsked();
};

void CorvaneScanUnitTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");  // empty: parses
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
    records::ScanResult result;
    result.hasDetections = true;
    result.overallAction = records::Action::BLOCK;
    result.detections.push_back({ records::Category::SECRET_TOKEN,
                                  records::Severity::CRITICAL,
                                  records::Action::BLOCK,
                                  { { u"AKIAIOSFODNN7EXAMPLE", 3, 23, u"[REDACTED_AWS_KEY]" } },
                                  u"AWS access key ID detected" });
    const std::string report = tools::textReport("notes.txt", result);
    QCOMPARE(QString::fromStdString(report),
             QStringLiteral("notes.txt: BLOCK, 1 detection\n"
                            "  SECRET_TOKEN CRITICAL BLOCK, 1 match at 3-23: AWS access key ID detected\n"));
    QVERIFY(report.find("AKIA") == std::string::npos);
}

void CorvaneScanUnitTest::preciseIsOffUnlessAsked()
{
    QVERIFY(!tools::parseCommandLine({ "a.txt" }).commandLine.precise);
    const tools::CommandLineResult precise = tools::parseCommandLine({ "--precise", "a.txt" });
    QVERIFY(precise.error.empty());
    QVERIFY(precise.commandLine.precise);
    QCOMPARE(precise.commandLine.inputs, std::vector<std::string> { "a.txt" });
    QVERIFY(!tools::parseCommandLine({ "--", "--precise" }).commandLine.precise);
    QCOMPARE(QString::fromStdString(tools::parseCommandLine({ "--precise=1" }).error),
             QStringLiteral("option --precise takes no value"));
}

QTEST_GUILESS_MAIN(CorvaneScanUnitTest)
#include "CorvaneScanUnitTest.moc"
