// corvane-scan run for real, as a process, on the fixtures in tests/data/corvane-scan: outputs,
// exit codes and error lines, and its JSON Lines compared byte for byte with a JavaScript reference
// (reference-scan.js, run by node) on fixtures and on generated texts.

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What one finished process left behind. The exit code stays -1 when the program did not start or
// crashed, so it equals none of the codes 0, 1 and 2 the tests expect.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and collects both output streams apart, so that a test can compare
// each of them exactly.
Run run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    // The tests name fixtures by bare file name, and those names appear in the expected reports
    // and error lines. They resolve only because the process starts in the data directory.
    process.setWorkingDirectory(QStringLiteral(TEST_DATA_DIR));
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Signals end of input once `input` is written. A program reading standard input would
    // otherwise wait for more, even when `input` is empty.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
             process.readAllStandardError() };
}

Run scan(const QStringList& arguments, const QByteArray& input = {})
{
    return run(QStringLiteral(CORVANE_SCAN_PATH), arguments, input);
}

// A fixture's raw bytes. An unreadable file gives an empty array rather than an error, so a
// mistyped name shows up only as a failed comparison.
QByteArray fixture(const char* name)
{
    QFile file(QDir(QStringLiteral(TEST_DATA_DIR)).filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList args(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* item : list)
        result.append(QString::fromUtf8(item));
    return result;
}

// Shared by the usage errors and the help test, so a change to the program's usage line has to be
// made here once.
const QByteArray USAGE_LINE
    = "usage: corvane-scan [--policy FILE] [--precise] [--format text|json|sanitized] [--repeat N] [--stats] "
      "[FILE...]\n";

// A usage error: its line, then the usage line.
QByteArray usageError(const char* message)
{
    return QByteArray("corvane-scan: ") + message + "\n" + USAGE_LINE;
}

// secrets.txt as the sanitized format prints it. Overlapping matches leave one marker each, side
// by side: the API key match at 20-62 contains the OpenAI one at 28-62, and the card at 119-135
// contains a phone number at 119-129. "OPENAI_" survives because it ends at 20, where the wider
// match begins.
const QByteArray SECRETS_SANITIZED = "deploy notes\nOPENAI_[REDACTED_API_KEY][REDACTED_OPENAI_KEY]\n"
                                     "contact: [REDACTED_EMAIL] or [REDACTED_PHONE]\n"
                                     "card on file [REDACTED_CREDIT_CARD][REDACTED_PHONE]\n";

} // namespace

// Most tests here come in pairs: the slot ending in _data fills a table, and Qt Test runs the slot
// of the same name once per row. QFETCH looks columns up by name and type, so both halves must
// change together.
class CorvaneScanProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void outputs_data();
    void outputs();
    void failures_data();
    void failures();
    void helpExplainsEveryOptionFormatAndExitStatus_data();
    void helpExplainsEveryOptionFormatAndExitStatus();
    void textReportHidesEveryMatchedText();
    void statsLinePerInput();
    void matchesTheJavaScriptReference_data();
    void matchesTheJavaScriptReference();
};

// Rows for runs that complete. The exit code is 0 when no input has a detection and 1 when at
// least one has, whatever action the detection carries.
void CorvaneScanProcessTest::outputs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err"); // what standard error must hold

    // Detections are not sorted by position: 28-62 stands before 20-62. The two phone matches
    // share one line and count as one detection, which makes five in all.
    QTest::newRow("text report") << args({ "secrets.txt" }) << QByteArray() << 1
                                 << QByteArray(
                                        "secrets.txt: BLOCK, 5 detections\n"
                                        "  SECRET_TOKEN CRITICAL BLOCK, 1 match at 28-62: OpenAI API key detected\n"
                                        "  SECRET_TOKEN CRITICAL BLOCK, 1 match at 20-62: Potential API key detected\n"
                                        "  EMAIL LOW ALLOW, 1 match at 72-87: Email address detected\n"
                                        "  PHONE LOW ALLOW, 2 matches at 91-105 119-129: US phone number detected\n"
                                        "  ID_NUMBER HIGH WARN, 1 match at 119-135: Credit card number detected\n")
                                 << QByteArray();
    QTest::newRow("clean input exits 0") << args({ "clean.txt" }) << QByteArray() << 0
                                         << QByteArray("clean.txt: ALLOW, nothing detected\n") << QByteArray();
    QTest::newRow("several inputs, one with detections, exit 1")
        << args({ "--format", "json", "clean.txt", "-" }) << QByteArray("mail a@b.io") << 1
        << QByteArray(R"({"path":"clean.txt","hasDetections":false,"overallAction":"ALLOW","detections":[]})"
                      "\n"
                      R"({"path":"-","hasDetections":true,"overallAction":"ALLOW","detections":[{"category":"EMAIL",)"
                      R"("severity":"LOW","action":"ALLOW","matches":[{"text":"a@b.io","start":5,"end":11,)"
                      R"("redactedText":"[REDACTED_EMAIL]"}],"description":"Email address detected"}],)"
                      R"("sanitizedText":"mail [REDACTED_EMAIL]"})"
                      "\n")
        << QByteArray();
    // Without file arguments the report uses the name "-", as if it had been given.
    QTest::newRow("standard input when no file is given") << QStringList() << QByteArray("nothing here") << 0
                                                          << QByteArray("-: ALLOW, nothing detected\n") << QByteArray();
    QTest::newRow("sanitized filter") << args({ "--format", "sanitized", "secrets.txt" }) << QByteArray() << 1
                                      << SECRETS_SANITIZED << QByteArray();
    // The bytes FF and FE are not valid UTF-8. With nothing to redact they must come out
    // unchanged, as must the CRLF; the next row shows that they do not survive once something is
    // redacted.
    QTest::newRow("sanitized filter passes clean input byte for byte")
        << args({ "--format=sanitized", "-" }) << QByteArray("caf\xc3\xa9 \xff\xfe raw\r\n") << 0
        << QByteArray("caf\xc3\xa9 \xff\xfe raw\r\n") << QByteArray();
    QTest::newRow("byte-order mark is one code unit, invalid bytes become U+FFFD")
        << args({ "--format", "sanitized", "bom-invalid.txt" }) << QByteArray() << 1
        << QByteArray("\xef\xbb\xbfname: [REDACTED_EMAIL]\xef\xbf\xbd\xef\xbf\xbd ok\xef\xbf\xbd end [REDACTED_SSN]\n")
        << QByteArray();
    // The mark counts as 1 unit and "name: " as 6, so the address starts at 7; counted in bytes it
    // would be 9. Each U+FFFD is one unit too: two after 23, " ok", a third and " end " bring the
    // SSN to 34.
    QTest::newRow("positions count UTF-16 code units after a byte-order mark")
        << args({ "bom-invalid.txt" }) << QByteArray() << 1
        << QByteArray("bom-invalid.txt: WARN, 2 detections\n"
                      "  EMAIL LOW ALLOW, 1 match at 7-23: Email address detected\n"
                      "  ID_NUMBER HIGH WARN, 1 match at 34-45: SSN detected\n")
        << QByteArray();
    // The policy's rules take the place of the default ones. Only the address at 72-87 is left,
    // now MEDIUM and BLOCK instead of LOW and ALLOW.
    QTest::newRow("stored config record as policy")
        << args({ "--policy", "policy-config.json", "secrets.txt" }) << QByteArray() << 1
        << QByteArray("secrets.txt: BLOCK, 1 detection\n"
                      "  EMAIL MEDIUM BLOCK, 1 match at 72-87: Email address detected\n")
        << QByteArray();
    // An empty array is a valid set of rules, unlike the value in the next row, which falls back
    // to the default rules.
    QTest::newRow("empty rules find nothing")
        << args({ "--policy", "policy-empty-rules.json", "secrets.txt" }) << QByteArray() << 0
        << QByteArray("secrets.txt: ALLOW, nothing detected\n") << QByteArray();
    QTest::newRow("rules that are not an array mean the default rules, allowlist still applies")
        << args({ "--policy", "policy-rules-not-array.json", "--format", "sanitized", "secrets.txt" }) << QByteArray()
        << 1
        << QByteArray("deploy notes\nOPENAI_[REDACTED_API_KEY][REDACTED_OPENAI_KEY]\n"
                      "contact: ops@example.com or [REDACTED_PHONE]\n"
                      "card on file [REDACTED_CREDIT_CARD][REDACTED_PHONE]\n")
        << QByteArray();
    // A pattern that does not compile costs a line on standard error but does not stop the scan:
    // the other rules report their matches and the exit code is 1, not 2.
    QTest::newRow("custom rules, allowlist and a pattern that does not compile")
        << args({ "--policy", "policy-custom.json", "custom.txt" }) << QByteArray() << 1
        << QByteArray("custom.txt: SANITIZE, 3 detections\n"
                      "  PASSWORD_MARKER CRITICAL SANITIZE, 1 match at 0-43: "
                      "Database connection string with credentials detected\n"
                      "  EMAIL MEDIUM WARN, 1 match at 15-33: Email address detected\n" // a@b.io is allowlisted
                      "  CUSTOM HIGH SANITIZE, 1 match at 60-71: Custom pattern match for CUSTOM\n")
        << QByteArray("corvane-scan: custom rule skipped: rule 4 (SOURCE_CODE) does not compile\n"
                      "corvane-scan: allowlist entry skipped: entry 2 does not compile\n");
    QTest::newRow("lone surrogates are escaped in JSON")
        << args({ "--policy", "policy-surrogate.json", "--format", "json", "emoji.txt" }) << QByteArray() << 1
        << QByteArray(R"({"path":"emoji.txt","hasDetections":true,"overallAction":"SANITIZE","detections":[)"
                      R"({"category":"CUSTOM","severity":"HIGH","action":"SANITIZE","matches":[)"
                      R"({"text":"\ud83d","start":6,"end":7,"redactedText":"[REDACTED_CUSTOM]"},)"
                      R"({"text":"\ud83d","start":15,"end":16,"redactedText":"[REDACTED_CUSTOM]"}],)"
                      R"("description":"Custom pattern match for CUSTOM"}],)"
                      R"("sanitizedText":"smile [REDACTED_CUSTOM]\ude00 twice [REDACTED_CUSTOM]\ude0a\n"})"
                      "\n")
        << QByteArray();
    // Plain output has no escapes, so each half left over becomes U+FFFD, the bytes EF BF BD.
    QTest::newRow("lone surrogates become U+FFFD in the sanitized filter")
        << args({ "--policy", "policy-surrogate.json", "--format", "sanitized", "emoji.txt" }) << QByteArray() << 1
        << QByteArray("smile [REDACTED_CUSTOM]\xef\xbf\xbd twice [REDACTED_CUSTOM]\xef\xbf\xbd\n") << QByteArray();
    // precise.txt: a commit id, a C++ private section, a card in groups and unbroken, an AWS key ID of
    // temporary credentials and an IBAN in groups.
    QTest::newRow("precise off reports the look-alikes and misses the added kinds")
        << args({ "precise.txt" }) << QByteArray() << 1
        << QByteArray("precise.txt: BLOCK, 4 detections\n"
                      "  SECRET_TOKEN CRITICAL BLOCK, 1 match at 7-47: AWS secret access key detected\n"
                      "  PASSWORD_MARKER HIGH BLOCK, 1 match at 62-91: Secret value detected\n"
                      "  PHONE LOW ALLOW, 2 matches at 35-45 132-142: US phone number detected\n"
                      "  ID_NUMBER HIGH WARN, 1 match at 132-148: Credit card number detected\n")
        << QByteArray();
    // Gone are the 40-digit commit id at 7-47, the ten digits inside it at 35-45, "private:" with
    // the type after it at 62-91, and the phone number read from the first ten digits of the
    // unbroken card. The grouped card at 109-128 is 16 digits and 3 spaces.
    QTest::newRow("precise on drops them and finds the grouped card, the key ID and the IBAN")
        << args({ "--precise", "precise.txt" }) << QByteArray() << 1
        << QByteArray("precise.txt: BLOCK, 4 detections\n"
                      "  ID_NUMBER HIGH WARN, 1 match at 132-148: Credit card number detected\n"
                      "  ID_NUMBER HIGH WARN, 1 match at 109-128: Credit card number detected\n"
                      "  SECRET_TOKEN CRITICAL BLOCK, 1 match at 153-173: AWS access key ID detected\n"
                      "  FINANCIAL HIGH BLOCK, 1 match at 179-206: "
                      "International bank account number (IBAN) detected\n")
        << QByteArray();
    // The commit id and the class come back unchanged, which shows that the dropped look-alikes
    // are not redacted either.
    QTest::newRow("precise sanitized filter")
        << args({ "--format=sanitized", "--precise", "precise.txt" }) << QByteArray() << 1
        << QByteArray("commit 496be457b6a2bc5b01ec13644b9c9783976159b2\nclass Store {\nprivate:\n"
                      "    std::vector<int> m_items;\n};\ncard [REDACTED_CREDIT_CARD] or [REDACTED_CREDIT_CARD]\n"
                      "key [REDACTED_AWS_KEY]\niban [REDACTED_IBAN]\n")
        << QByteArray();
    QTest::newRow("precise on a clean input") << args({ "--precise", "clean.txt" }) << QByteArray() << 0
                                              << QByteArray("clean.txt: ALLOW, nothing detected\n") << QByteArray();
    QTest::newRow("repeat gives one report") << args({ "--repeat", "5", "clean.txt" }) << QByteArray() << 0
                                             << QByteArray("clean.txt: ALLOW, nothing detected\n") << QByteArray();
}

void CorvaneScanProcessTest::outputs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    const Run result = scan(arguments, input);
    // The first failed comparison ends the test, so standard error comes first: its text tells
    // more about a broken run than a wrong exit code.
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, out);
    QCOMPARE(result.exitCode, exitCode);
}

// Rows that must end with exit code 2. Mistakes on the command line are followed by the usage
// line; files that cannot be read or parsed give their own line alone.
void CorvaneScanProcessTest::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("unknown option") << args({ "--bogus", "clean.txt" }) << usageError("unknown option --bogus")
                                    << QByteArray();
    QTest::newRow("unknown format") << args({ "--format", "xml" })
                                    << usageError("unknown format 'xml' (text, json or sanitized)") << QByteArray();
    // "-3" is taken as the value of --repeat, not as another option, and then refused for being
    // below 1.
    QTest::newRow("bad repeat") << args({ "--repeat", "-3" })
                                << usageError("--repeat needs a whole number of at least 1, not '-3'") << QByteArray();
    QTest::newRow("precise with a value")
        << args({ "--precise=yes", "clean.txt" }) << usageError("option --precise takes no value") << QByteArray();
    QTest::newRow("help with a value") << args({ "--help=all" }) << usageError("option --help takes no value")
                                       << QByteArray();
    // After "--" an argument is a file name even when it looks like an option, so the error
    // concerns a missing file and no help is printed.
    QTest::newRow("-h after -- names a file")
        << args({ "--", "-h" }) << QByteArray("corvane-scan: cannot read -h: No such file or directory\n")
        << QByteArray();
    // The file is valid JSON of the wrong type, so the message has no offset, unlike the syntax
    // error in the next row.
    QTest::newRow("policy that is not an object")
        << args({ "--policy", "policy-not-object.json", "secrets.txt" })
        << QByteArray("corvane-scan: bad policy policy-not-object.json: not a JSON object\n") << QByteArray();
    QTest::newRow("policy that is not JSON") << args({ "--policy", "policy-broken.json", "secrets.txt" })
                                             << QByteArray("corvane-scan: bad policy policy-broken.json: "
                                                           "unterminated array at offset 12\n")
                                             << QByteArray();
    // A policy that cannot be read stops the run before any report: clean.txt is readable, yet the
    // output is empty.
    QTest::newRow("missing policy file")
        << args({ "--policy", "no-such-policy.json", "clean.txt" })
        << QByteArray("corvane-scan: cannot read policy no-such-policy.json: No such file or directory\n")
        << QByteArray();
    // Exit code 2 wins over the 1 that secrets.txt would give alone. The expected output is taken
    // from a scan of that file made while the table is built, so this row checks that the two runs
    // agree; the report itself is checked in outputs().
    QTest::newRow("unreadable input beats detections, the others are still scanned")
        << args({ "no-such-file.txt", "secrets.txt" })
        << QByteArray("corvane-scan: cannot read no-such-file.txt: No such file or directory\n")
        << scan(args({ "secrets.txt" })).out;
    QTest::newRow("directory as input") << args({ "." }) << QByteArray("corvane-scan: cannot read .: Is a directory\n")
                                        << QByteArray();
}

void CorvaneScanProcessTest::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, err);
    QFETCH(QByteArray, out);

    const Run result = scan(arguments);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, out);
}

void CorvaneScanProcessTest::helpExplainsEveryOptionFormatAndExitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("--help") << args({ "--help" });
    QTest::newRow("-h") << args({ "-h" });
    // Help wins wherever it stands among the arguments: secrets.txt would give exit code 1 if it
    // were scanned.
    QTest::newRow("help among inputs scans nothing") << args({ "secrets.txt", "--help", "-" });
}

void CorvaneScanProcessTest::helpExplainsEveryOptionFormatAndExitStatus()
{
    QFETCH(QStringList, arguments);

    const Run result = scan(arguments);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());
    // USAGE_LINE already ends its line, so the added newline demands an empty line after it.
    QVERIFY(result.out.startsWith(USAGE_LINE + "\n"));
    const QString help = QString::fromUtf8(result.out);
    // Each option, format and exit status starts an indented line that goes on to explain it.
    for (const char* entry : { "--policy FILE", "--precise", "--format FORMAT", "text", "json", "sanitized",
                               "--repeat N", "--stats", "-h, --help", "--", "0", "1", "2" }) {
        // Matches spaces, the entry taken literally, spaces again and then some text on the same
        // line. Because a space must follow, "--" is not satisfied by "--precise"; the multiline
        // option lets ^ match at the start of any line.
        const QRegularExpression explained(
            QStringLiteral("^ +%1 +\\S").arg(QRegularExpression::escape(QString::fromLatin1(entry))),
            QRegularExpression::MultilineOption);
        QVERIFY2(explained.match(help).hasMatch(), entry);
    }
    // Below the usage line, the text fits a terminal of 80 columns.
    for (const QString& line : help.split(QLatin1Char('\n')).mid(1))
        QVERIFY2(line.size() <= 80, qPrintable(line));
}

// Takes the matched texts from the JSON report, which spells them out, and looks for each in the
// text report of the same files.
void CorvaneScanProcessTest::textReportHidesEveryMatchedText()
{
    const Run json = scan(args({ "--format", "json", "secrets.txt", "bom-invalid.txt" }));
    const Run text = scan(args({ "secrets.txt", "bom-invalid.txt" }));
    QCOMPARE(json.exitCode, 1);
    QCOMPARE(text.exitCode, 1);
    int checked = 0;
    for (const QByteArray& line : json.out.split('\n')) {
        // Splitting after the last newline leaves an empty piece, which is not JSON.
        if (line.isEmpty())
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const auto detections = object.value(u"detections").toArray();
        for (const auto detection : detections) {
            for (const auto match : detection.toObject().value(u"matches").toArray()) {
                const QByteArray matched = match.toObject().value(u"text").toString().toUtf8();
                QVERIFY2(!text.out.contains(matched), matched.constData());
                ++checked;
            }
        }
    }
    // secrets.txt has 6 matches (1+1+1+2+1) and bom-invalid.txt 2. Without this count the test
    // would pass if the JSON could not be parsed, since the loops would then check nothing.
    QCOMPARE(checked, 8);
}

// Standard error must hold a compile line and then one line per input, in the order given, with
// tabs between the fields.
void CorvaneScanProcessTest::statsLinePerInput()
{
    const Run result = scan(args({ "--stats", "--repeat", "3", "--format", "sanitized", "clean.txt", "-" }),
                            QByteArray("\xf0\x9f\x98\x80 a@b.io"));
    QCOMPARE(result.exitCode, 1);
    // The sanitized texts follow each other with nothing in between, and --repeat 3 prints each
    // only once.
    QCOMPARE(result.out, fixture("clean.txt") + QByteArray("\xf0\x9f\x98\x80 [REDACTED_EMAIL]"));
    const QList<QByteArray> lines = result.err.split('\n');
    // Three lines, and the empty piece after the last newline.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[3].isEmpty());
    static const QRegularExpression COMPILE(QStringLiteral("^compile\\t0\\t\\d+$")); // the default rules
    static const QRegularExpression CLEAN(QStringLiteral("^clean\\.txt\\t49\\t\\d+$"));
    // The length is in UTF-16 code units: 2 for the emoji, 1 for the space and 6 for the address
    // make 9, where UTF-8 would take 11 bytes. It is not multiplied by the 3 repeats. The last
    // number varies between runs, so any digits pass.
    static const QRegularExpression STDIN(QStringLiteral("^-\\t9\\t\\d+$"));
    QVERIFY2(COMPILE.match(QString::fromUtf8(lines[0])).hasMatch(), lines[0].constData());
    QVERIFY2(CLEAN.match(QString::fromUtf8(lines[1])).hasMatch(), lines[1].constData());
    QVERIFY2(STDIN.match(QString::fromUtf8(lines[2])).hasMatch(), lines[2].constData());
}

void CorvaneScanProcessTest::matchesTheJavaScriptReference_data()
{
    QTest::addColumn<QString>("policy"); // empty: the default rules

    QTest::newRow("default rules") << QString();
    QTest::newRow("custom rules and allowlist") << QStringLiteral("policy-custom.json");
    QTest::newRow("stored config record") << QStringLiteral("policy-config.json");
    QTest::newRow("custom pattern on a surrogate") << QStringLiteral("policy-surrogate.json");
}

// Gives the reference script and corvane-scan the same policy and the same inputs, then compares
// their JSON Lines output one line at a time.
void CorvaneScanProcessTest::matchesTheJavaScriptReference()
{
    QFETCH(QString, policy);
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    // A missing node fails the test instead of skipping it, so the comparison cannot drop out
    // unnoticed.
    QVERIFY2(!node.isEmpty(), "node is a test dependency (scripts/setup installs it)");

    QTemporaryDir generated;
    QVERIFY(generated.isValid());
    const Run generate = run(node,
                             { QStringLiteral(REFERENCE_SCAN_JS), QStringLiteral("--generate"), generated.path(),
                               QStringLiteral("200"), QStringLiteral("20240611") });
    QCOMPARE(generate.exitCode, 0);

    QStringList inputs { QStringLiteral("secrets.txt"), QStringLiteral("bom-invalid.txt"), QStringLiteral("custom.txt"),
                         QStringLiteral("emoji.txt"), QStringLiteral("clean.txt") };
    // Generated files are passed with their folder's path, because bare names would be looked up
    // in the data directory. The folder is removed when `generated` goes out of scope, so both
    // programs must run before that.
    for (const QString& name : QDir(generated.path()).entryList(QDir::Files, QDir::Name))
        inputs.append(QDir(generated.path()).filePath(name));
    // Stays empty for the default rules, so neither program receives a --policy option.
    QStringList policyArguments;
    if (!policy.isEmpty())
        policyArguments = { QStringLiteral("--policy"), policy };

    const Run reference = run(node, QStringList { QStringLiteral(REFERENCE_SCAN_JS) } + policyArguments + inputs);
    // The reference must exit with 0 even though some inputs have detections. The scanner's own
    // exit code follows another rule and is not compared here.
    QCOMPARE(reference.exitCode, 0);
    QCOMPARE(reference.err, QByteArray());
    const Run actual
        = scan(QStringList { QStringLiteral("--format"), QStringLiteral("json") } + policyArguments + inputs);
    // (Which rules and entries are skipped, and how they are named, the outputs table checks.)
    QByteArray otherErrors;
    // Lines about skipped rules and entries are expected with policy-custom.json. What remains is
    // joined, so a failure prints the unexpected text itself.
    for (const QByteArray& line : actual.err.split('\n'))
        if (!line.startsWith("corvane-scan: custom rule skipped: ")
            && !line.startsWith("corvane-scan: allowlist entry skipped: "))
            otherErrors += line;
    QCOMPARE(otherErrors, QByteArray());

    const QList<QByteArray> expectedLines = reference.out.split('\n');
    const QList<QByteArray> actualLines = actual.out.split('\n');
    // Has to come before the loop, which uses one index for both lists.
    QCOMPARE(actualLines.size(), expectedLines.size());
    // One line per input plus the empty piece after the final newline. This also catches both
    // programs leaving out the same input.
    QCOMPARE(actualLines.size(), inputs.size() + 1);
    for (qsizetype i = 0; i < actualLines.size(); ++i)
        QCOMPARE(actualLines[i], expectedLines[i]);
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(CorvaneScanProcessTest)
#include "CorvaneScanProcessTest.moc"
