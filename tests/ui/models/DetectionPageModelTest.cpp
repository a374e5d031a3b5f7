#include "core/json/PolicyJson.h"
#include "support/FakeFacilities.h"
#include "ui/models/DetectionPageModel.h"

#include <QTest>

using namespace corvane;
using core::AppState;
using ui::DetectionPageModel;

namespace {

// A result with one detection per (category, severity, match count) entry.
core::ScanResultPtr result(records::Action overall,
                           std::vector<std::tuple<std::u16string, records::Severity, int>> found,
                           std::optional<std::u16string> sanitized = u"safe [REDACTED_EMAIL] text")
{
    auto scan = std::make_shared<records::ScanResult>();
    scan->hasDetections = true;
    scan->overallAction = overall;
    for (const auto& [category, severity, matches] : found) {
        records::Detection detection;
        detection.category = records::CategoryValue::fromText(category);
        detection.severity = severity;
        detection.action = overall;
        detection.description = u"found something";
        detection.matches.resize(size_t(matches));
        scan->detections.push_back(detection);
    }
    scan->sanitizedText = std::move(sanitized);
    return scan;
}

struct Fixture
{
    test::FakeClock clock;
    test::FakeClipboard clipboard;
    AppState state { clock };
    DetectionPageModel model { state, clipboard, clock };
};

} // namespace

class DetectionPageModelTest : public QObject
{
    Q_OBJECT

private slots:
    void header_data()
    {
        QTest::addColumn<records::Action>("overall");
        QTest::addColumn<int>("detections");
        QTest::addColumn<bool>("severe");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("tint"); // the severity whose colours the header takes
        QTest::addColumn<QString>("icon");

        const QString red = QStringLiteral("CRITICAL");
        const QString amber = QStringLiteral("MEDIUM");
        const QString octagon = QStringLiteral("octagon-alert");
        const QString triangle = QStringLiteral("triangle-alert");
        QTest::newRow("BLOCK, one issue")
            << records::Action::BLOCK << 1 << true << QStringLiteral("Sensitive Data Detected")
            << QStringLiteral("1 issue found in clipboard") << red << octagon;
        QTest::newRow("SANITIZE, two issues")
            << records::Action::SANITIZE << 2 << true << QStringLiteral("Sensitive Data Detected")
            << QStringLiteral("2 issues found in clipboard") << red << octagon;
        QTest::newRow("WARN") << records::Action::WARN << 1 << false << QStringLiteral("Warning")
                              << QStringLiteral("1 issue found in clipboard") << amber << triangle;
        QTest::newRow("ALLOW") << records::Action::ALLOW << 3 << false << QStringLiteral("Warning")
                               << QStringLiteral("3 issues found in clipboard") << amber << triangle;
    }

    void header()
    {
        QFETCH(records::Action, overall);
        QFETCH(int, detections);
        QFETCH(bool, severe);
        QFETCH(QString, title);
        QFETCH(QString, count);
        QFETCH(QString, tint);
        QFETCH(QString, icon);

        Fixture f;
        std::vector<std::tuple<std::u16string, records::Severity, int>> found(size_t(detections),
                                                                              { u"EMAIL", records::Severity::LOW, 1 });
        f.state.setCurrentDetection(result(overall, found), QStringLiteral("copied"));
        QCOMPARE(f.model.severe(), severe);
        QCOMPARE(f.model.title(), title);
        QCOMPARE(f.model.issueCountText(), count);
        QCOMPARE(f.model.headerSeverity(), tint);
        QCOMPARE(f.model.headerIcon(), icon);
    }

    void chipsAndDetails()
    {
        Fixture f;
        f.state.setCurrentDetection(result(records::Action::BLOCK,
                                           { { u"SECRET_TOKEN", records::Severity::CRITICAL, 3 },
                                             { u"SOURCE_CODE", records::Severity::HIGH, 1 } }),
                                    QStringLiteral("copied"));
        const QVariantList chips = f.model.categories();
        QCOMPARE(chips.size(), 2);
        QCOMPARE(chips[0].toMap()[QStringLiteral("label")], QStringLiteral("API Key / Token"));
        QCOMPARE(chips[0].toMap()[QStringLiteral("matchCount")].toInt(), 3);
        QCOMPARE(chips[0].toMap()[QStringLiteral("severity")], QStringLiteral("CRITICAL"));
        QCOMPARE(chips[1].toMap()[QStringLiteral("label")], QStringLiteral("SOURCE_CODE")); // no label: its own name
        const QVariantList details = f.model.details();
        QCOMPARE(details[0].toMap()[QStringLiteral("matchText")], QStringLiteral("3 matches found"));
        QCOMPARE(details[1].toMap()[QStringLiteral("matchText")], QStringLiteral("1 match found"));
        QCOMPARE(details[1].toMap()[QStringLiteral("description")], QStringLiteral("found something"));
    }

    void categoryLabels_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("label");
        QTest::newRow("SECRET_TOKEN") << QStringLiteral("SECRET_TOKEN") << QStringLiteral("API Key / Token");
        QTest::newRow("PRIVATE_KEY") << QStringLiteral("PRIVATE_KEY") << QStringLiteral("Private Key");
        QTest::newRow("PASSWORD_MARKER") << QStringLiteral("PASSWORD_MARKER") << QStringLiteral("Password");
        QTest::newRow("EMAIL") << QStringLiteral("EMAIL") << QStringLiteral("Email Address");
        QTest::newRow("PHONE") << QStringLiteral("PHONE") << QStringLiteral("Phone Number");
        QTest::newRow("ADDRESS") << QStringLiteral("ADDRESS") << QStringLiteral("Physical Address");
        QTest::newRow("ID_NUMBER") << QStringLiteral("ID_NUMBER") << QStringLiteral("ID Number (SSN/CC)");
        QTest::newRow("FINANCIAL") << QStringLiteral("FINANCIAL") << QStringLiteral("Financial Data");
        QTest::newRow("CUSTOM") << QStringLiteral("CUSTOM") << QStringLiteral("Custom Pattern");
        QTest::newRow("SOURCE_CODE has none") << QStringLiteral("SOURCE_CODE") << QStringLiteral("SOURCE_CODE");
        QTest::newRow("outside the vocabulary") << QStringLiteral("TELEMETRY") << QStringLiteral("TELEMETRY");
    }

    void categoryLabels()
    {
        QFETCH(QString, category);
        QFETCH(QString, label);
        QCOMPARE(DetectionPageModel::categoryLabel(records::CategoryValue::fromText(category.toStdU16String())), label);
    }

    void preview_data()
    {
        QTest::addColumn<QString>("sanitized");
        QTest::addColumn<QString>("shown");
        QTest::newRow("400 units show whole") << QString(400, u'a') << QString(400, u'a');
        QTest::newRow("401 units show 400 and ...") << QString(401, u'a') << QString(400, u'a') + QStringLiteral("...");
        QTest::newRow("white space flows as single spaces")
            << QStringLiteral("line one\n\n  line\ttwo ") << QStringLiteral("line one line two");
    }

    void preview()
    {
        QFETCH(QString, sanitized);
        QFETCH(QString, shown);
        QCOMPARE(DetectionPageModel::previewOf(sanitized), shown);
    }

    void longestWord_data()
    {
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("word");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("one word") << QStringLiteral("[REDACTED_AWS_KEY]") << QStringLiteral("[REDACTED_AWS_KEY]");
        QTest::newRow("the longest of several")
            << QStringLiteral("key = [REDACTED_AWS_KEY] here") << QStringLiteral("[REDACTED_AWS_KEY]");
        QTest::newRow("the first of equal length") << QStringLiteral("abc xyz def") << QStringLiteral("abc");
        QTest::newRow("code units, not characters")
            << QStringLiteral("\U0001F511\U0001F511 abc") << QStringLiteral("\U0001F511\U0001F511");
        QTest::newRow("the cut preview's last word keeps its dots")
            << DetectionPageModel::previewOf(QStringLiteral("a ") + QString(500, u'x'))
            << QString(398, u'x') + QStringLiteral("...");
    }

    void longestWord()
    {
        QFETCH(QString, preview);
        QFETCH(QString, word);
        QCOMPARE(DetectionPageModel::longestWordOf(preview), word);
    }

    void previewLongestWordFollowsTheDetection()
    {
        Fixture f;
        QCOMPARE(f.model.previewLongestWord(), QString());
        f.state.setCurrentDetection(result(records::Action::SANITIZE, { { u"EMAIL", records::Severity::LOW, 1 } },
                                           u"mail\n[REDACTED_EMAIL]   today"),
                                    QStringLiteral("copied"));
        QCOMPARE(f.model.previewLongestWord(), QStringLiteral("[REDACTED_EMAIL]"));
    }

    void counting_data()
    {
        QTest::addColumn<records::Action>("overall");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("counted"); // the counter raised, or empty

        const QList<std::pair<records::Action, QString>> back { { records::Action::BLOCK, QStringLiteral("blocked") },
                                                                { records::Action::WARN, QStringLiteral("warned") },
                                                                { records::Action::SANITIZE, QString() },
                                                                { records::Action::ALLOW, QString() } };
        for (const auto& [action, counted] : back) {
            const QString name = core::toQString(records::ActionValue(action).text());
            QTest::newRow(qPrintable(QStringLiteral("back, ") + name)) << action << QStringLiteral("back") << counted;
            QTest::newRow(qPrintable(QStringLiteral("keep original, ") + name))
                << action << QStringLiteral("keep")
                << (action == records::Action::WARN ? QStringLiteral("warned") : QStringLiteral("allowed"));
        }
    }

    void counting()
    {
        QFETCH(records::Action, overall);
        QFETCH(QString, control);
        QFETCH(QString, counted);

        Fixture f;
        f.state.setCurrentDetection(result(overall, { { u"EMAIL", records::Severity::LOW, 1 } }),
                                    QStringLiteral("copied"));
        control == QStringLiteral("back") ? f.model.back() : f.model.keepOriginal();
        const core::SessionStats stats = f.state.stats();
        QCOMPARE(stats.blocked, counted == QStringLiteral("blocked") ? 1 : 0);
        QCOMPARE(stats.warned, counted == QStringLiteral("warned") ? 1 : 0);
        QCOMPARE(stats.allowed, counted == QStringLiteral("allowed") ? 1 : 0);
        QCOMPARE(stats.sanitized, 0);
        QVERIFY(!f.state.currentDetection());
        QCOMPARE(f.state.currentPage(), AppState::PageId::Main);
    }

    void pauses()
    {
        Fixture f;
        const auto review = [&] {
            f.state.setCurrentDetection(result(records::Action::BLOCK, { { u"EMAIL", records::Severity::LOW, 1 } }),
                                        QStringLiteral("copied"));
        };
        review();
        f.model.pauseFor5Minutes();
        QCOMPARE(f.state.pauseState(), core::PauseState::until(f.clock.now + 300000));
        QVERIFY(!f.state.currentDetection());
        review();
        f.model.pauseFor1Hour();
        QCOMPARE(f.state.pauseState(), core::PauseState::until(f.clock.now + 3600000));
        review();
        f.model.pauseUntilResumed();
        QCOMPARE(f.state.pauseState(), core::PauseState::untilResumed());
        QCOMPARE(f.state.stats(), core::SessionStats());
    }

    void copySafeWritesCountsAndLeavesAfterTheFeedback()
    {
        Fixture f;
        f.state.setCurrentDetection(result(records::Action::BLOCK, { { u"EMAIL", records::Severity::LOW, 1 } }),
                                    QStringLiteral("copied"));
        f.model.copySafe();
        QTRY_VERIFY(f.model.copied());
        QCOMPARE(f.clipboard.writes, QStringList { QStringLiteral("safe [REDACTED_EMAIL] text") });
        QCOMPARE(f.state.stats().sanitized, 1);
        QVERIFY(f.state.currentDetection()); // "Copied!" shows first
        f.clock.advance(DetectionPageModel::COPIED_FEEDBACK_MS - 1);
        QVERIFY(f.model.copied());
        QVERIFY(f.state.currentDetection());
        f.clock.advance(1);
        QVERIFY(!f.state.currentDetection());
        QVERIFY(!f.model.copied());
    }

    void failedCopyChangesNothing()
    {
        Fixture f;
        f.clipboard.writeFailure = core::Failure::error(QStringLiteral("clipboard refused"));
        f.state.setCurrentDetection(result(records::Action::BLOCK, { { u"EMAIL", records::Severity::LOW, 1 } }),
                                    QStringLiteral("copied"));
        f.clipboard.setManual(true);
        f.model.copySafe();
        QTest::ignoreMessage(QtCriticalMsg, "Error: clipboard refused");
        QVERIFY(f.clipboard.completeNext());
        QVERIFY(!f.model.copied());
        QCOMPARE(f.state.stats().sanitized, 0);
        QVERIFY(f.state.currentDetection());
    }

    void withoutSanitizedTextThereIsNothingToCopy()
    {
        Fixture f;
        f.state.setCurrentDetection(
            result(records::Action::WARN, { { u"EMAIL", records::Severity::LOW, 1 } }, std::nullopt),
            QStringLiteral("copied"));
        QVERIFY(!f.model.hasSanitizedText());
        QVERIFY(f.model.preview().isEmpty());
        f.model.copySafe();
        QCoreApplication::processEvents();
        QVERIFY(f.clipboard.writes.isEmpty());
    }

    void aNewerDetectionCancelsTheCopyStep()
    {
        Fixture f;
        f.state.setCurrentDetection(result(records::Action::BLOCK, { { u"EMAIL", records::Severity::LOW, 1 } }),
                                    QStringLiteral("first"));
        f.model.copySafe();
        QTRY_VERIFY(f.model.copied());
        const core::ScanResultPtr newer = result(records::Action::WARN, { { u"PHONE", records::Severity::LOW, 1 } });
        f.state.setCurrentDetection(newer, QStringLiteral("second"));
        QVERIFY(!f.model.copied());
        f.clock.advance(10 * DetectionPageModel::COPIED_FEEDBACK_MS);
        QCOMPARE(f.state.currentDetection(), newer); // not cleared by the first detection's step
    }
};

QTEST_GUILESS_MAIN(DetectionPageModelTest)
#include "DetectionPageModelTest.moc"
