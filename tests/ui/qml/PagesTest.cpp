// The pages as the window draws them (offscreen, software renderer): routing, what each page shows,
// and what a click on each control does to the state.

#include "engine/detect/Detector.h"
#include "engine/records/DefaultRules.h"
#include "support/PageHarness.h"
#include "ui/models/DetectionPageModel.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace corvane;
using core::AppState;
using core::PauseState;
using test::PageHarness;

Q_DECLARE_METATYPE(corvane::core::PauseState)

namespace {

constexpr qint64 MINUTE_MS = 60 * 1000;

const QString SEVERE_TEXT = QStringLiteral("key AKIAIOSFODNN7EXAMPLE and mail dana@example.com");
const QString EMAIL_TEXT = QStringLiteral("write to dana@example.com");

core::ScanResultPtr scan(const QString& text)
{
    detect::Detector detector(records::DEFAULT_RULES, {});
    return std::make_shared<records::ScanResult>(detector.scan(text.toStdU16String()));
}

// A control's object name and the pause it leaves (nullopt: no pause).
struct PauseCase
{
    QString control;
    PauseState expected;
};

// A page in a given state, for the geometry cases.
enum class View { Setup, SignIn, SignInEmail, SignInCode, Main, Settings, Review, ReviewOfALongText };

void open(PageHarness& h, View view)
{
    h.becomeRunning();
    switch (view) {
    case View::Setup:
        h.state.setFirstRun(true);
        break;
    case View::SignIn:
    case View::SignInEmail:
    case View::SignInCode:
        h.state.setCurrentPage(AppState::PageId::Login);
        break;
    case View::Main:
        break;
    case View::Settings:
        h.state.setCurrentPage(AppState::PageId::Settings);
        break;
    case View::Review:
        h.state.setCurrentDetection(scan(SEVERE_TEXT), SEVERE_TEXT);
        break;
    case View::ReviewOfALongText: {
        const QString text = SEVERE_TEXT.repeated(12);
        h.state.setCurrentDetection(scan(text), text);
        break;
    }
    }
    QVERIFY(h.load());
    if (view == View::SignInEmail)
        h.models.login()->chooseEmail();
    if (view == View::SignInCode)
        h.models.login()->chooseCode();
    PageHarness::settle();
}

// Where an item's edge lies: from the window's top, or inside another item.
enum class Edge { Top, Height, LeftInside, RightInside };

qreal measure(QQuickItem* item, QQuickItem* within, Edge edge)
{
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRectF outer = within ? within->mapRectToScene(QRectF(0, 0, within->width(), within->height())) : QRectF();
    switch (edge) {
    case Edge::Top:
        return box.top();
    case Edge::Height:
        return box.height();
    case Edge::LeftInside:
        return box.left() - outer.left();
    case Edge::RightInside:
        return outer.right() - box.right();
    }
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(View)
Q_DECLARE_METATYPE(Edge)

class PagesTest : public QObject
{
    Q_OBJECT

private slots:
    void routing_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<AppState::PageId>("page");
        QTest::addColumn<QString>("shownItem");
        QTest::addColumn<QString>("text");

        QTest::newRow("loading") << true << true << AppState::PageId::Main << QStringLiteral("loadingText")
                                 << QStringLiteral("Loading...");
        QTest::newRow("first run shows setup whatever the page")
            << false << true << AppState::PageId::Settings << QStringLiteral("protectionText")
            << QStringLiteral("Your clipboard will be protected");
        QTest::newRow("main") << false << false << AppState::PageId::Main << QStringLiteral("statusHeading")
                              << QStringLiteral("Protection Active");
        QTest::newRow("settings") << false << false << AppState::PageId::Settings << QStringLiteral("versionTag")
                                  << QStringLiteral("v" CORVANE_PROJECT_VERSION);
        QTest::newRow("login") << false << false << AppState::PageId::Login << QStringLiteral("localModeButton")
                               << QStringLiteral("Continue without signing in (local mode)");
    }

    void routing()
    {
        QFETCH(bool, loading);
        QFETCH(bool, firstRun);
        QFETCH(AppState::PageId, page);
        QFETCH(QString, shownItem);
        QFETCH(QString, text);

        PageHarness h;
        QVERIFY(h.load());
        h.state.setFirstRun(firstRun);
        h.state.setCurrentPage(page);
        h.state.setLoading(loading);
        QTRY_COMPARE(h.textOf(shownItem), text);
    }

    void aDetectionOpensTheReviewPageAndLeavingReturnsToMain()
    {
        PageHarness h;
        h.becomeRunning();
        QVERIFY(h.load());
        QVERIFY(h.find(QStringLiteral("statusCard")));

        h.state.setCurrentDetection(scan(SEVERE_TEXT), SEVERE_TEXT);
        QTRY_VERIFY(h.find(QStringLiteral("detectionHeader")));
        QCOMPARE(h.textOf(QStringLiteral("detectionTitle")), QStringLiteral("Sensitive Data Detected"));
        QCOMPARE(h.textOf(QStringLiteral("issueCount")), QStringLiteral("2 issues found in clipboard"));
        QCOMPARE(h.findAll(QStringLiteral("categoryChip")).size(), 2);
        QCOMPARE(h.findAll(QStringLiteral("detailBox")).size(), 2);
        QCOMPARE(h.textOf(QStringLiteral("detailLabel")), QStringLiteral("API Key / Token"));
        QCOMPARE(h.textOf(QStringLiteral("severityTag")), QStringLiteral("CRITICAL"));
        QCOMPARE(h.textOf(QStringLiteral("matchCount")), QStringLiteral("1 match found"));
        QVERIFY(h.textOf(QStringLiteral("previewText")).contains(QStringLiteral("[REDACTED_")));

        PageHarness::click(h.find(QStringLiteral("keepOriginalButton")));
        QTRY_VERIFY(h.find(QStringLiteral("statusCard")));
        QCOMPARE(h.state.currentDetection(), nullptr);
        QCOMPARE(h.state.stats().allowed, 1);
    }

    // Under the default rules an e-mail address alone is allowed: not severe.
    void anAllowedResultHasTheWarningHeader()
    {
        PageHarness h;
        h.becomeRunning();
        h.state.setCurrentDetection(scan(EMAIL_TEXT), EMAIL_TEXT);
        QVERIFY(h.load());
        QCOMPARE(h.textOf(QStringLiteral("detectionTitle")), QStringLiteral("Warning"));
        QCOMPARE(h.textOf(QStringLiteral("issueCount")), QStringLiteral("1 issue found in clipboard"));

        PageHarness::click(h.find(QStringLiteral("backButton")));
        QCOMPARE(h.state.currentPage(), AppState::PageId::Main);
        QCOMPARE(h.state.stats(), core::SessionStats {});
    }

    void mainPageControls_data()
    {
        QTest::addColumn<bool>("startPaused");
        QTest::addColumn<QString>("control");
        QTest::addColumn<PauseState>("expected");

        const qint64 now = test::FakeClock().now;
        QTest::newRow("Pause") << false << QStringLiteral("pauseButton") << PauseState::untilResumed();
        QTest::newRow("5 min") << false << QStringLiteral("pause5MinButton") << PauseState::until(now + 5 * MINUTE_MS);
        QTest::newRow("1 hour") << false << QStringLiteral("pause1HourButton")
                                << PauseState::until(now + 60 * MINUTE_MS);
        QTest::newRow("Resume") << true << QStringLiteral("resumeButton") << PauseState::resumed();
    }

    void mainPageControls()
    {
        QFETCH(bool, startPaused);
        QFETCH(QString, control);
        QFETCH(PauseState, expected);

        PageHarness h;
        h.becomeRunning();
        if (startPaused)
            h.state.setPauseState(PauseState::until(h.clock.now + MINUTE_MS));
        QVERIFY(h.load());
        QQuickItem* button = h.find(control);
        QVERIFY(button);
        PageHarness::click(button);
        QCOMPARE(h.state.pauseState(), expected);
    }

    void mainPageRedrawsWhenThePauseChanges()
    {
        PageHarness h;
        h.becomeRunning();
        QVERIFY(h.load());
        QCOMPARE(h.textOf(QStringLiteral("statusHeading")), QStringLiteral("Protection Active"));
        QVERIFY(h.find(QStringLiteral("pauseButton")));
        QVERIFY(!h.find(QStringLiteral("resumeButton")));

        PageHarness::click(h.find(QStringLiteral("pause5MinButton")));
        QCOMPARE(h.textOf(QStringLiteral("statusHeading")), QStringLiteral("Paused for 5m"));
        QCOMPARE(h.textOf(QStringLiteral("statusText")), QStringLiteral("Clipboard monitoring is paused"));
        QVERIFY(!h.find(QStringLiteral("pauseButton")));
        QVERIFY(h.find(QStringLiteral("resumeButton")));

        // The pause runs out: the next read ends it, and the page shows protection again without a
        // binding seeing its own input change under it.
        h.clock.now += 5 * MINUTE_MS;
        h.state.incrementStat(AppState::StatKey::Blocked);
        QTRY_COMPARE(h.textOf(QStringLiteral("statusHeading")), QStringLiteral("Protection Active"));
        QCOMPARE(h.state.pauseState(), PauseState::resumed());
        QCOMPARE(h.find(QStringLiteral("statBlocked"))->property("value").toString(), QStringLiteral("1"));
    }

    // The system's rule for the clipboard, drawn: the notice of a system that asks under the status,
    // and a refusal as the not-available state with the system's reason.
    void mainPageShowsTheClipboardAccessOfTheSystem()
    {
        PageHarness h;
        h.becomeRunning();
        QVERIFY(h.load());
        QVERIFY(!h.find(QStringLiteral("clipboardNotice")));

        h.state.setClipboardAccess({ {}, QStringLiteral("The system asks before each new copy is read") });
        QTRY_COMPARE(h.textOf(QStringLiteral("clipboardNotice")),
                     QStringLiteral("The system asks before each new copy is read"));
        QCOMPARE(h.textOf(QStringLiteral("statusHeading")), QStringLiteral("Protection Active"));

        h.state.setClipboardAccess({ QStringLiteral("Refused: allow it in the settings"), {} });
        QTRY_COMPARE(h.textOf(QStringLiteral("statusHeading")),
                     QStringLiteral("Clipboard monitoring is not available on this desktop"));
        QCOMPARE(h.textOf(QStringLiteral("statusText")), QStringLiteral("Refused: allow it in the settings"));
        QVERIFY(!h.find(QStringLiteral("clipboardNotice")));
    }

    // Time passes with nothing else changing: the minutes are counted down, and at the end the pause
    // is over.
    void theMinutesOfATimedPauseCountDownWhileThePageShows()
    {
        PageHarness h;
        h.becomeRunning();
        QVERIFY(h.load());
        h.state.setPauseState(PauseState::until(h.clock.now + 4 * MINUTE_MS + 40));
        QCOMPARE(h.textOf(QStringLiteral("statusHeading")), QStringLiteral("Paused for 5m"));
        QVERIFY(h.models.main()->counting());
        h.clock.advance(50);
        QTRY_COMPARE(h.textOf(QStringLiteral("statusHeading")), QStringLiteral("Paused for 4m"));
        h.clock.now += 4 * MINUTE_MS - 20;                 // moved without the timers
        h.state.incrementStat(AppState::StatKey::Allowed); // a redraw for another reason re-reads the minutes
        QTRY_COMPARE(h.textOf(QStringLiteral("statusHeading")), QStringLiteral("Paused for 1m"));
        h.clock.advance(20);
        QTRY_COMPARE(h.textOf(QStringLiteral("statusHeading")), QStringLiteral("Protection Active"));
    }

    void theActiveDotPulsesAndThePausedOneIsStill()
    {
        PageHarness h;
        h.becomeRunning();
        QVERIFY(h.load());
        QQuickItem* dot = h.find(QStringLiteral("statusDot"));
        QTRY_VERIFY2(dot->opacity() < 0.8, qPrintable(QString::number(dot->opacity())));

        h.state.setPauseState(PauseState::untilResumed());
        QTest::qWait(500); // proves that the dot no longer pulses: a wait for what must not happen
        QCOMPARE(dot->opacity(), 1.0);
        QCOMPARE(dot->property("color").value<QColor>(), QColor(QStringLiteral("#ff8945")));
    }

    void settingsButtonsOpenSettings_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("gear") << QStringLiteral("settingsButton");
        QTest::newRow("footer") << QStringLiteral("openSettingsButton");
    }

    void settingsButtonsOpenSettings()
    {
        QFETCH(QString, control);
        PageHarness h;
        h.becomeRunning();
        QVERIFY(h.load());
        PageHarness::click(h.find(control));
        QCOMPARE(h.state.currentPage(), AppState::PageId::Settings);
    }

    void reviewPagePauses_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<PauseState>("expected");

        const qint64 now = test::FakeClock().now;
        QTest::newRow("5 min") << QStringLiteral("pause5MinButton") << PauseState::until(now + 5 * MINUTE_MS);
        QTest::newRow("1 hour") << QStringLiteral("pause1HourButton") << PauseState::until(now + 60 * MINUTE_MS);
        QTest::newRow("Until resumed") << QStringLiteral("pauseUntilResumedButton") << PauseState::untilResumed();
    }

    void reviewPagePauses()
    {
        QFETCH(QString, control);
        QFETCH(PauseState, expected);

        PageHarness h;
        h.becomeRunning();
        h.state.setCurrentDetection(scan(SEVERE_TEXT), SEVERE_TEXT);
        QVERIFY(h.load());
        PageHarness::click(h.find(control));
        QCOMPARE(h.state.pauseState(), expected);
        QCOMPARE(h.state.currentDetection(), nullptr);
        QCOMPARE(h.state.stats(), core::SessionStats {});
    }

    void copySafeShowsCopiedThenIgnoresClicksUntilItLeaves()
    {
        PageHarness h;
        h.becomeRunning();
        h.state.setCurrentDetection(scan(SEVERE_TEXT), SEVERE_TEXT);
        QVERIFY(h.load());
        QQuickItem* copySafe = h.find(QStringLiteral("copySafeButton"));
        QCOMPARE(copySafe->property("text").toString(), QStringLiteral("Copy Safe"));

        PageHarness::click(copySafe);
        QTRY_COMPARE(copySafe->property("text").toString(), QStringLiteral("Copied!"));
        QCOMPARE(h.clipboard.writes.size(), 1);
        QVERIFY(h.clipboard.writes.first().contains(QStringLiteral("[REDACTED_AWS_KEY]")));
        QCOMPARE(h.state.stats().sanitized, 1);

        // Disabled: a second click neither writes nor counts.
        QVERIFY(!copySafe->isEnabled());
        PageHarness::click(copySafe);
        QTest::qWait(50); // proves that nothing follows the click: a wait for what must not happen
        QCOMPARE(h.clipboard.writes.size(), 1);
        QCOMPARE(h.state.stats().sanitized, 1);

        h.clock.advance(ui::DetectionPageModel::COPIED_FEEDBACK_MS - 1);
        QCoreApplication::processEvents();
        QCOMPARE(copySafe->property("text").toString(), QStringLiteral("Copied!"));
        h.clock.advance(1);
        QTRY_VERIFY(h.find(QStringLiteral("statusCard")));
        QCOMPARE(h.state.currentDetection(), nullptr);
    }

    // A detection notification's "Copy Safe" is the page's button: the redacted text on the
    // clipboard, the statistic, "Copied!" and then the main page.
    void theNotificationsCopySafeIsThePagesButton()
    {
        PageHarness h;
        h.becomeRunning();
        h.state.setCurrentDetection(scan(SEVERE_TEXT), SEVERE_TEXT);
        QVERIFY(h.load());
        emit h.controller.copySafeRequested();
        QTRY_COMPARE(h.clipboard.writes.size(), 1);
        QVERIFY(h.clipboard.writes.first().contains(QStringLiteral("[REDACTED_AWS_KEY]")));
        QCOMPARE(h.state.stats().sanitized, 1);
        QTRY_COMPARE(h.find(QStringLiteral("copySafeButton"))->property("text").toString(), QStringLiteral("Copied!"));
        h.clock.advance(ui::DetectionPageModel::COPIED_FEEDBACK_MS);
        QTRY_VERIFY(h.find(QStringLiteral("statusCard")));
        QCOMPARE(h.state.currentDetection(), nullptr);
    }

    // Tab walks the controls in their order and Space presses the focused one.
    void theKeyboardReachesEveryControl()
    {
        PageHarness h;
        h.becomeRunning();
        h.state.setCurrentDetection(scan(SEVERE_TEXT), SEVERE_TEXT);
        QVERIFY(h.load());
        h.view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&h.view()));

        const QStringList order { QStringLiteral("backButton"),         QStringLiteral("copySafeButton"),
                                  QStringLiteral("keepOriginalButton"), QStringLiteral("pause5MinButton"),
                                  QStringLiteral("pause1HourButton"),   QStringLiteral("pauseUntilResumedButton") };
        for (const QString& name : order) {
            QTest::keyClick(&h.view(), Qt::Key_Tab);
            QQuickItem* focused = h.view().activeFocusItem();
            QVERIFY(focused);
            QCOMPARE(focused->objectName(), name);
            QVERIFY(focused->property("visualFocus").toBool());
        }
        QTest::keyClick(&h.view(), Qt::Key_Space);
        QCOMPARE(h.state.pauseState(), PauseState::untilResumed());
        QTRY_VERIFY(h.find(QStringLiteral("statusCard")));
    }

    // Space, Return and Enter each press the focused control, whatever its kind: a button, a
    // switch, a card, a link, a header button.
    void everyKeyThatPressesAControl_data()
    {
        QTest::addColumn<View>("view");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");

        const struct
        {
            const char* name;
            View view;
            const char* control;
        } controls[] = {
            { "button", View::Main, "pause5MinButton" },
            { "Copy Safe", View::Review, "copySafeButton" },
            { "switch", View::Setup, "protectionSwitch" },
            { "card", View::SignIn, "emailChoice" },
            { "header button", View::Settings, "headerBackButton" },
            { "link", View::Setup, "privacyLink" },
        };
        const struct
        {
            const char* name;
            Qt::Key key;
        } keys[] = { { "Space", Qt::Key_Space }, { "Return", Qt::Key_Return }, { "Enter", Qt::Key_Enter } };
        for (const auto& c : controls)
            for (const auto& k : keys)
                QTest::addRow("%s, %s", c.name, k.name) << c.view << QString::fromLatin1(c.control) << int(k.key);
    }

    void everyKeyThatPressesAControl()
    {
        QFETCH(View, view);
        QFETCH(QString, control);
        QFETCH(int, key);

        PageHarness h;
        open(h, view);
        h.view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&h.view()));
        QQuickItem* item = h.find(control);
        QVERIFY(item);
        item->forceActiveFocus(Qt::TabFocusReason);
        QCOMPARE(h.view().activeFocusItem(), item);
        QTest::keyClick(&h.view(), Qt::Key(key));

        if (control == QStringLiteral("pause5MinButton")) {
            QCOMPARE(h.state.pauseState(), PauseState::until(h.clock.now + 5 * MINUTE_MS));
        } else if (control == QStringLiteral("copySafeButton")) {
            QCOMPARE(h.clipboard.writes.size(), 1);
            QVERIFY(h.clipboard.writes.first().contains(QStringLiteral("[REDACTED_AWS_KEY]")));
            QCOMPARE(h.state.stats().sanitized, 1);
        } else if (control == QStringLiteral("protectionSwitch")) {
            QVERIFY(!h.models.setup()->protectionOn());
        } else if (control == QStringLiteral("emailChoice")) {
            QTRY_VERIFY(h.find(QStringLiteral("emailField")));
        } else if (control == QStringLiteral("headerBackButton")) {
            QCOMPARE(h.state.currentPage(), AppState::PageId::Main);
        } else if (control == QStringLiteral("privacyLink")) {
            QCOMPARE(h.links.asked, QStringList { PageHarness::WEBSITE + QStringLiteral("/privacy") });
        }
    }

    // Escape on the review page leaves as the back arrow does, with the same count, wherever the
    // focus is.
    void escapeOnTheReviewPageIsTheBackArrow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focused"); // empty: nothing focused
        QTest::addColumn<core::SessionStats>("stats");

        QTest::newRow("a block, nothing focused") << SEVERE_TEXT << QString() << core::SessionStats { .blocked = 1 };
        QTest::newRow("a block, Copy Safe focused")
            << SEVERE_TEXT << QStringLiteral("copySafeButton") << core::SessionStats { .blocked = 1 };
        QTest::newRow("a warning") << QStringLiteral("SSN: 219-09-9999") << QStringLiteral("keepOriginalButton")
                                   << core::SessionStats { .warned = 1 };
        QTest::newRow("allowed: nothing counted")
            << EMAIL_TEXT << QStringLiteral("keepOriginalButton") << core::SessionStats {};
    }

    void escapeOnTheReviewPageIsTheBackArrow()
    {
        QFETCH(QString, text);
        QFETCH(QString, focused);
        QFETCH(core::SessionStats, stats);

        for (const bool byArrow : { true, false }) {
            PageHarness h;
            h.becomeRunning();
            h.state.setCurrentDetection(scan(text), text);
            QVERIFY(h.load());
            h.view().requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(&h.view()));
            if (!focused.isEmpty())
                h.find(focused)->forceActiveFocus(Qt::TabFocusReason);
            if (byArrow)
                PageHarness::click(h.find(QStringLiteral("backButton")));
            else
                QTest::keyClick(&h.view(), Qt::Key_Escape);
            QCOMPARE(h.state.currentDetection(), nullptr);
            QCOMPARE(h.state.stats(), stats);
            QVERIFY(h.clipboard.writes.isEmpty());
            QTRY_VERIFY(h.find(QStringLiteral("statusCard")));
            // On the main page Escape does nothing.
            QTest::keyClick(&h.view(), Qt::Key_Escape);
            QCOMPARE(h.state.stats(), stats);
        }
    }

    // The focus ring stands out by at least 3:1 from the control it surrounds and from the surface
    // beside it, on every kind of surface: one of its two tones does. Measured on the drawn pixels
    // at the middle of the control's top edge.
    void theFocusRingContrastsWithEverySurface_data()
    {
        QTest::addColumn<View>("view");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("filled"); // the control has a surface of its own (a link has none)

        QTest::newRow("orange Get Started on cream") << View::Setup << QStringLiteral("setupMainButton") << true;
        QTest::newRow("green switch track on a white card")
            << View::Setup << QStringLiteral("protectionSwitch") << true;
        QTest::newRow("link on cream") << View::Setup << QStringLiteral("privacyLink") << false;
        QTest::newRow("green Copy Safe") << View::Review << QStringLiteral("copySafeButton") << true;
        QTest::newRow("back arrow on the red band") << View::Review << QStringLiteral("backButton") << true;
        QTest::newRow("header button on slate") << View::Main << QStringLiteral("settingsButton") << true;
        QTest::newRow("choice card on cream") << View::SignIn << QStringLiteral("emailChoice") << true;
        QTest::newRow("outline button on a white card") << View::Main << QStringLiteral("pause5MinButton") << true;
    }

    void theFocusRingContrastsWithEverySurface()
    {
        QFETCH(View, view);
        QFETCH(QString, control);
        QFETCH(bool, filled);

        PageHarness h;
        open(h, view);
        h.view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&h.view()));
        QQuickItem* item = h.find(control);
        QVERIFY(item);
        PageHarness::scrollIntoView(item);
        PageHarness::settle();
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const int x = int(box.center().x());
        const int top = int(std::round(box.top()));
        const QImage before = h.view().grabWindow();
        item->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(item->property("visualFocus").toBool());
        QImage after;
        // The ring is drawn where nothing of the sort was before (once the scene has been redrawn).
        QTRY_VERIFY((after = h.view().grabWindow()).pixelColor(x, top - 1) != before.pixelColor(x, top - 1)
                    || after.pixelColor(x, top - 3) != before.pixelColor(x, top - 3));

        const auto luminance = [](QColor c) {
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const auto contrast = [&](QColor a, QColor b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        const QColor inner = after.pixelColor(x, top - 1);
        const QColor outer = after.pixelColor(x, top - 3);
        QList<QColor> surfaces { before.pixelColor(x, top - 7) };
        if (filled)
            surfaces.append(before.pixelColor(int(box.left()) + 4, int(box.center().y())));
        for (const QColor& surface : surfaces) {
            const double best = std::max(contrast(inner, surface), contrast(outer, surface));
            QVERIFY2(best >= 3.0,
                     qPrintable(QStringLiteral("ring %1/%2 on %3: %4:1")
                                    .arg(inner.name(), outer.name(), surface.name())
                                    .arg(best, 0, 'f', 2)));
        }
    }

    void withoutSanitizedTextKeepOriginalSpansTheRow()
    {
        PageHarness h;
        h.becomeRunning();
        auto result = std::make_shared<records::ScanResult>(*scan(SEVERE_TEXT));
        result->sanitizedText.reset();
        h.state.setCurrentDetection(result, SEVERE_TEXT);
        QVERIFY(h.load());
        QVERIFY(!h.find(QStringLiteral("copySafeButton")));
        QVERIFY(!h.find(QStringLiteral("previewCard")));
        QQuickItem* keep = h.find(QStringLiteral("keepOriginalButton"));
        QQuickItem* pausePanel = h.find(QStringLiteral("pausePanel"));
        QCOMPARE(keep->width(), pausePanel->width());
    }

    // Tab walks each page's controls in this order (the end-to-end tests rely on it).
    void tabOrder_data()
    {
        QTest::addColumn<int>("scene");
        QTest::addColumn<QStringList>("order");

        QTest::newRow("setup, permission granted")
            << 0
            << QStringList { QStringLiteral("protectionSwitch"), QStringLiteral("setupMainButton"),
                             QStringLiteral("privacyLink") };
        QTest::newRow("sign-in, select view")
            << 1
            << QStringList { QStringLiteral("emailChoice"), QStringLiteral("codeChoice"),
                             QStringLiteral("localModeButton") };
        QTest::newRow("main") << 2
                              << QStringList { QStringLiteral("settingsButton"), QStringLiteral("pauseButton"),
                                               QStringLiteral("pause5MinButton"), QStringLiteral("pause1HourButton"),
                                               QStringLiteral("openSettingsButton") };
        QTest::newRow("settings, connected") << 3 << QStringList { QStringLiteral("headerBackButton"),
                                                                   QStringLiteral("protectionSwitch"),
                                                                   QStringLiteral("preciseDetectionSwitch"),
                                                                   QStringLiteral("startAtLoginSwitch"),
                                                                   QStringLiteral("syncButton"),
                                                                   QStringLiteral("dashboardButton"),
                                                                   QStringLiteral("disconnectButton"),
                                                                   QStringLiteral("localOnlySwitch"),
                                                                   QStringLiteral("telemetrySwitch"),
                                                                   QStringLiteral("privacyPolicyButton"),
                                                                   QStringLiteral("logOutButton") };
        QTest::newRow("settings, not connected")
            << 4 << QStringList { QStringLiteral("headerBackButton"),       QStringLiteral("protectionSwitch"),
                                  QStringLiteral("preciseDetectionSwitch"), QStringLiteral("startAtLoginSwitch"),
                                  QStringLiteral("connectWorkspaceButton"), QStringLiteral("localOnlySwitch"),
                                  QStringLiteral("telemetrySwitch"),        QStringLiteral("privacyPolicyButton") };
    }

    void tabOrder()
    {
        QFETCH(int, scene);
        QFETCH(QStringList, order);

        PageHarness h;
        h.state.setLoading(false);
        if (scene > 0)
            h.state.setFirstRun(false);
        if (scene == 1)
            h.state.setCurrentPage(AppState::PageId::Login);
        if (scene >= 3)
            h.state.setCurrentPage(AppState::PageId::Settings);
        if (scene == 3)
            h.state.setAuth(QStringLiteral("token"), QStringLiteral("ws_1"), QStringLiteral("Acme"));
        QVERIFY(h.load());
        h.view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&h.view()));
        QTRY_VERIFY(h.find(order.first()));

        for (const QString& name : order) {
            QTest::keyClick(&h.view(), Qt::Key_Tab);
            QQuickItem* focused = h.view().activeFocusItem();
            QVERIFY(focused);
            QCOMPARE(focused->objectName(), name);
            // Scrolled into view.
            const QPointF middle = focused->mapToScene(QPointF(focused->width() / 2, focused->height() / 2));
            QVERIFY2(middle.y() > 0 && middle.y() < h.view().height(), qPrintable(name));
        }
    }

    // Sizes and places that the pages share or that a control's look depends on.
    void geometry_data()
    {
        QTest::addColumn<View>("view");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("within");
        QTest::addColumn<Edge>("edge");
        QTest::addColumn<qreal>("expected");

        // The header title sits in the middle of the 56 px bar wherever the page puts it: beside
        // the logo, after the back arrow, or left of a 36 px header button.
        for (auto [name, view] : { std::pair { "setup", View::Setup },
                                   { "sign-in", View::SignIn },
                                   { "main, with the settings button", View::Main },
                                   { "settings, after the back arrow", View::Settings } }) {
            QTest::addRow("%s: header title", name)
                << view << QStringLiteral("headerTitle") << QString() << Edge::Top << qreal(16);
        }
        // Border, padding and one line: 1 + 10 + 24 + 10 + 1, and 1 + 12 + 28 + 12 + 1.
        QTest::newRow("sign-in: e-mail field height")
            << View::SignInEmail << QStringLiteral("emailField") << QString() << Edge::Height << qreal(46);
        QTest::newRow("sign-in: code field height")
            << View::SignInCode << QStringLiteral("codeField") << QString() << Edge::Height << qreal(54);
        // The preview scrolls inside its 1 px border: the bar at the border, the text past the padding.
        QTest::newRow("review: preview scroll bar at the box's inner edge")
            << View::ReviewOfALongText << QStringLiteral("previewScrollBar") << QStringLiteral("previewFrame")
            << Edge::RightInside << qreal(1);
        QTest::newRow("review: preview text inside border and padding")
            << View::ReviewOfALongText << QStringLiteral("previewText") << QStringLiteral("previewFrame")
            << Edge::LeftInside << qreal(13);
    }

    void geometry()
    {
        QFETCH(View, view);
        QFETCH(QString, item);
        QFETCH(QString, within);
        QFETCH(Edge, edge);
        QFETCH(qreal, expected);

        PageHarness h;
        open(h, view);
        QQuickItem* measured = h.find(item);
        QVERIFY2(measured, qPrintable(item));
        QQuickItem* outer = within.isEmpty() ? nullptr : h.find(within);
        QVERIFY(within.isEmpty() || outer);
        QCOMPARE(measure(measured, outer, edge), expected);
    }

    // The shadow of an elevated card shows under the choice cards' bottom border, on the white of
    // the card that holds them.
    void theChoiceCardsCastTheCardShadow()
    {
        PageHarness h;
        open(h, View::SignIn);
        const QImage shot = h.view().grabWindow();
        for (const QString& name : { QStringLiteral("emailChoice"), QStringLiteral("codeChoice") }) {
            QQuickItem* card = h.find(name);
            const QPointF below = card->mapToScene(QPointF(card->width() / 2, card->height()));
            const QColor shadow = shot.pixelColor(int(below.x()), int(below.y()));
            const QColor surface = shot.pixelColor(int(below.x()), int(below.y()) + 6);
            QCOMPARE(surface, QColor(Qt::white));
            QVERIFY2(shadow.lightness() < surface.lightness(), qPrintable(name + u' ' + shadow.name()));
        }
    }

    // Taller than the window, the setup page scrolls; its first view shows no block cut by the
    // bottom edge, whether the main button or a card would be.
    void theSetupPageFirstViewEndsOnWholeBlocks_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<bool>("granted");

        for (int height : { 560, 640, 720, 900 }) {
            QTest::addRow("%d px, permission unknown", height) << height << false;
            QTest::addRow("%d px, permission granted", height) << height << true;
        }
    }

    void theSetupPageFirstViewEndsOnWholeBlocks()
    {
        QFETCH(int, windowHeight);
        QFETCH(bool, granted);

        PageHarness h;
        h.view().resize(420, windowHeight);
        h.notifications.setManual(!granted); // unknown: the check never answers
        open(h, View::Setup);
        QTRY_COMPARE(h.models.setup()->permissionGranted(), granted);
        PageHarness::settle();

        QQuickItem* area = h.find(QStringLiteral("centredContent"));
        QVERIFY(area);
        const auto* content = area->property("contentItem").value<QQuickItem*>();
        QQuickItem* column = content->childItems().first();
        int whole = 0;
        for (QQuickItem* block : column->childItems()) {
            if (!block->isVisible() || block->height() <= 0)
                continue;
            const qreal top = block->mapToItem(area, QPointF(0, 0)).y();
            const qreal bottom = top + block->height();
            QVERIFY2(bottom <= area->height() || top >= area->height(),
                     qPrintable(QStringLiteral("%1 from %2 to %3, the view ends at %4")
                                    .arg(block->objectName())
                                    .arg(top)
                                    .arg(bottom)
                                    .arg(area->height())));
            whole += bottom <= area->height();
        }
        QVERIFY(whole >= 2);
        // The rest is a scroll away.
        QVERIFY(area->property("contentHeight").toReal() >= column->height() + 48);
    }

    void getStartedEndsTheFirstRunAndOpensSignIn()
    {
        PageHarness h;
        h.state.setLoading(false);
        QVERIFY(h.load());
        QTRY_COMPARE(h.textOf(QStringLiteral("setupMainButton")), QStringLiteral("Get Started"));

        // The switch only changes the choice; nothing is stored yet.
        PageHarness::click(h.find(QStringLiteral("protectionSwitch")));
        QCOMPARE(h.find(QStringLiteral("protectionSwitch"))->property("checked").toBool(), false);
        QCOMPARE(h.textOf(QStringLiteral("protectionText")), QStringLiteral("Protection disabled"));
        QVERIFY(h.store.contents.isEmpty());

        PageHarness::click(h.find(QStringLiteral("setupMainButton")));
        QTRY_VERIFY(h.find(QStringLiteral("localModeButton")));
        QCOMPARE(h.store.saved.value(QStringLiteral("protection_enabled")), QJsonValue(false));
        QCOMPARE(h.store.saved.value(QStringLiteral("first_run_completed")), QJsonValue(true));
        QVERIFY(!h.state.isFirstRun());
        QVERIFY(!h.state.protectionEnabled());
    }

    void withoutPermissionTheMainButtonOnlyAsks()
    {
        PageHarness h;
        h.state.setLoading(false);
        h.notifications.state = QStringLiteral("default");
        h.notifications.systemGrants = false;
        h.notifications.stateAfterRequest = QStringLiteral("denied");
        QVERIFY(h.load());
        QTRY_COMPARE(h.textOf(QStringLiteral("notificationsText")),
                     QStringLiteral("Required to alert you of sensitive data"));
        QCOMPARE(h.textOf(QStringLiteral("setupMainButton")), QStringLiteral("Enable Notifications to Continue"));

        PageHarness::click(h.find(QStringLiteral("setupMainButton")));
        QTRY_COMPARE(h.notifications.calls.count(QStringLiteral("requestPermission")), 1);
        QTest::qWait(50); // proves that the first run does not end: a wait for what must not happen
        QVERIFY(h.state.isFirstRun());
        QVERIFY(h.store.saved.isEmpty());
        QVERIFY(h.find(QStringLiteral("enableNotificationsButton")));
    }

    void theCodeFieldShowsCapitalsAndEnterValidates()
    {
        PageHarness h;
        h.becomeRunning();
        h.state.setCurrentPage(AppState::PageId::Login);
        QVERIFY(h.load());
        h.view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&h.view()));
        PageHarness::click(h.find(QStringLiteral("codeChoice")));
        QTRY_VERIFY(h.find(QStringLiteral("codeField")));
        QTRY_COMPARE(h.view().activeFocusItem(), h.find(QStringLiteral("codeField")));
        // Focused and empty, the centred field still shows its placeholder.
        const auto placeholderShown = [&] {
            QQuickItem* placeholder
                = h.find(QStringLiteral("codeField"))->findChild<QQuickItem*>(QStringLiteral("placeholder"));
            return placeholder && placeholder->isVisible()
                && placeholder->property("text").toString() == QStringLiteral("ABC123");
        };
        QVERIFY(placeholderShown());

        for (char key : std::string_view("ab c12x"))
            QTest::keyClick(&h.view(), key);
        QCOMPARE(h.textOf(QStringLiteral("codeField")), QStringLiteral("AB C12"));
        QVERIFY(!placeholderShown());
        QVERIFY(h.find(QStringLiteral("connectButton"))->isEnabled());

        QTest::keyClick(&h.view(), Qt::Key_Return);
        QTRY_COMPARE(h.textOf(QStringLiteral("errorLine")), QStringLiteral("Please enter a valid 6-character code"));

        PageHarness::click(h.find(QStringLiteral("loginBackButton")));
        QTRY_VERIFY(h.find(QStringLiteral("emailChoice")));
        QVERIFY(!h.find(QStringLiteral("errorLine")));
    }

    void localModeLeavesForTheMainPage()
    {
        PageHarness h;
        h.becomeRunning();
        h.state.setCurrentPage(AppState::PageId::Login);
        QVERIFY(h.load());
        PageHarness::click(h.find(QStringLiteral("localModeButton")));
        QTRY_VERIFY(h.find(QStringLiteral("statusCard")));
        QVERIFY(h.state.localOnlyMode());
        QCOMPARE(h.store.saved.value(QStringLiteral("local_only_mode")), QJsonValue(true));
        QCOMPARE(h.textOf(QStringLiteral("connectionLine")), QStringLiteral("Local Mode"));
    }

    void aSettingsSwitchChangesOnlyAfterItsWrite_data()
    {
        QTest::addColumn<bool>("writeFails");
        QTest::newRow("the write succeeds") << false;
        QTest::newRow("the write fails") << true;
    }

    void aSettingsSwitchChangesOnlyAfterItsWrite()
    {
        QFETCH(bool, writeFails);

        PageHarness h;
        h.becomeRunning();
        h.state.setCurrentPage(AppState::PageId::Settings);
        QVERIFY(h.load());
        if (writeFails)
            h.store.failNext(QStringLiteral("save"), core::Failure::error(QStringLiteral("disk full")));
        QQuickItem* toggle = h.find(QStringLiteral("protectionSwitch"));
        QVERIFY(toggle->property("checked").toBool());
        PageHarness::click(toggle);
        // The failed write must change nothing: a wait for what must not happen.
        QTest::qWait(100);
        QCOMPARE(h.state.protectionEnabled(), writeFails);
        QCOMPARE(toggle->property("checked").toBool(), writeFails);
    }

    // The "Precise Detection" row of the Protection card: its switch stores the key first, then the
    // monitor's next scan finds what only Precise Detection finds, and "Copy Safe" redacts it.
    void preciseDetectionSwitchReachesTheScansAndTheReview()
    {
        PageHarness h;
        h.becomeRunning();
        h.state.setCurrentPage(AppState::PageId::Settings);
        QVERIFY(h.load());
        const auto textShown = [&](const QString& text) {
            const auto items = h.root()->findChildren<QQuickItem*>();
            return std::any_of(items.begin(), items.end(), [&](QQuickItem* item) {
                return item->isVisible() && item->property("text").toString() == text;
            });
        };
        QVERIFY(textShown(QStringLiteral("Precise Detection")));
        QVERIFY(textShown(QStringLiteral("Check numbers and keys before warning, and find more kinds of secrets")));
        QQuickItem* toggle = h.find(QStringLiteral("preciseDetectionSwitch"));
        QVERIFY(toggle);
        QVERIFY(!toggle->property("checked").toBool());
        QVERIFY(!h.store.saved.contains(QStringLiteral("precise_detection")));

        PageHarness::click(toggle);
        QTRY_VERIFY(h.state.preciseDetection());
        QCOMPARE(h.store.saved.value(QStringLiteral("precise_detection")), QJsonValue(true));
        QVERIFY(toggle->property("checked").toBool());

        // Only Precise Detection finds these: an IBAN (FINANCIAL), a card in groups (ID_NUMBER) and
        // an AWS key ID of temporary credentials (SECRET_TOKEN, CRITICAL BLOCK: a notification).
        const QString text
            = QStringLiteral("pay GB82 WEST 1234 5698 7654 32 by 4111 1111 1111 1111, key ASIAY34FZKBOKMUTVV7A");
        h.clipboard.content = text;
        h.clock.advance(core::POLL_INTERVAL_MS); // the monitor's next tick
        QTRY_VERIFY(h.find(QStringLiteral("detectionHeader")));
        QCOMPARE(h.textOf(QStringLiteral("issueCount")), QStringLiteral("3 issues found in clipboard"));
        QTRY_COMPARE(h.notifications.sent.size(), 1);
        PageHarness::click(h.find(QStringLiteral("copySafeButton")));
        QTRY_COMPARE(h.clipboard.writes.size(), 1);
        QCOMPARE(h.clipboard.writes.first(),
                 QStringLiteral("pay [REDACTED_IBAN] by [REDACTED_CREDIT_CARD], key [REDACTED_AWS_KEY]"));
        QCOMPARE(h.state.stats().sanitized, 1);
    }

    // "Start at Login" shows the system's state when the page opens; a failed change leaves the
    // switch as it was, with the reason on the page under it.
    void startAtLoginSwitch_data()
    {
        QTest::addColumn<bool>("changeFails");
        QTest::newRow("the change succeeds") << false;
        QTest::newRow("the change fails") << true;
    }

    void startAtLoginSwitch()
    {
        QFETCH(bool, changeFails);

        PageHarness h;
        h.becomeRunning();
        h.startAtLogin.enabled = true;
        h.state.setCurrentPage(AppState::PageId::Settings);
        QVERIFY(h.load());
        QQuickItem* toggle = h.find(QStringLiteral("startAtLoginSwitch"));
        QVERIFY(toggle);
        QTRY_VERIFY(toggle->property("checked").toBool());
        QVERIFY(!h.find(QStringLiteral("startAtLoginError")));
        if (changeFails)
            h.startAtLogin.setFailure = core::Failure::error(QStringLiteral("Cannot remove /x/corvane.desktop"));

        PageHarness::click(toggle);
        if (changeFails) {
            QTRY_COMPARE(h.textOf(QStringLiteral("startAtLoginError")),
                         QStringLiteral("Start at Login was not turned off: Cannot remove /x/corvane.desktop"));
            QVERIFY(toggle->property("checked").toBool());
            QVERIFY(h.startAtLogin.enabled);
        } else {
            QTRY_VERIFY(!toggle->property("checked").toBool());
            QVERIFY(!h.startAtLogin.enabled);
            QVERIFY(!h.find(QStringLiteral("startAtLoginError")));
        }
    }

    void disconnectSignsOutAndOpensSignIn()
    {
        PageHarness h;
        h.becomeRunning();
        h.state.setCurrentPage(AppState::PageId::Settings);
        h.state.setAuth(QStringLiteral("token"), QStringLiteral("ws_1"), QStringLiteral("Acme"),
                        QStringLiteral("dana@example.com"));
        h.store.contents.insert(QStringLiteral("workspace_id"), QStringLiteral("ws_1"));
        h.store.contents.insert(QStringLiteral("access_token"), QStringLiteral("token"));
        QVERIFY(h.load());
        QCOMPARE(h.textOf(QStringLiteral("workspaceTitle")), QStringLiteral("Acme"));
        QCOMPARE(h.textOf(QStringLiteral("userEmail")), QStringLiteral("dana@example.com"));

        PageHarness::click(h.find(QStringLiteral("disconnectButton")));
        QTRY_VERIFY(h.find(QStringLiteral("emailChoice")));
        QVERIFY(!h.state.workspaceId());
        QVERIFY(!h.state.accessToken());
        QVERIFY(!h.store.saved.contains(QStringLiteral("workspace_id")));
        QVERIFY(!h.store.saved.contains(QStringLiteral("access_token")));
    }

    // The shared controls on their own.
    void disabledButtonIgnoresClicksAndSwitchStaysAsDrawn()
    {
        PageHarness h;
        QVERIFY(h.load());
        QQmlComponent component(h.view().engine());
        component.setData(R"(
            import QtQuick
            import Corvane
            Column {
                property int clicks: 0
                property var requests: []
                Button { objectName: "disabled"; text: "Off"; enabled: false; onClicked: parent.clicks++ }
                Button { objectName: "enabled"; text: "On"; variant: "outline"; onClicked: parent.clicks++ }
                Switch { objectName: "switch"; checked: false; onCheckedChange: (value) => parent.requests.push(value) }
            }
        )",
                          QUrl(QStringLiteral("qrc:/controls-test.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* column = qobject_cast<QQuickItem*>(object.get());
        column->setParentItem(h.view().contentItem());
        column->setZ(10);
        QTRY_VERIFY(column->height() > 0);

        auto child = [&](const char* name) { return column->findChild<QQuickItem*>(QString::fromLatin1(name)); };
        QCOMPARE(child("disabled")->opacity(), 0.5);
        PageHarness::click(child("disabled"));
        QCOMPARE(column->property("clicks").toInt(), 0);
        PageHarness::click(child("enabled"));
        QCOMPARE(column->property("clicks").toInt(), 1);

        QQuickItem* toggle = child("switch");
        PageHarness::click(toggle);
        QCOMPARE(column->property("requests").toList(), QVariantList { true });
        QCOMPARE(toggle->property("checked").toBool(), false);
    }

    void aPageThatFailsToDrawShowsTheErrorScreen()
    {
        PageHarness h;
        h.becomeRunning();
        QVERIFY(h.load());
        QQmlComponent component(h.view().engine());
        component.setData(R"(
            import QtQuick
            import Corvane
            ErrorBoundary {
                id: boundary
                anchors.fill: parent
                Loader {
                    anchors.fill: parent
                    sourceComponent: Component { Rectangle { required property string notGiven } }
                    onStatusChanged: if (status === Loader.Error) boundary.failedToLoad("broken")
                }
            }
        )",
                          QUrl(QStringLiteral("qrc:/boundary-test.qml")));
        QQmlContext context(h.view().engine());
        std::unique_ptr<QObject> object(component.beginCreate(&context));
        QVERIFY2(object, qPrintable(component.errorString()));
        object->setProperty("errorLog", QVariant::fromValue(h.root()->property("errorLog").value<QObject*>()));
        component.completeCreate();
        auto* boundary = qobject_cast<QQuickItem*>(object.get());
        boundary->setParentItem(h.view().contentItem());
        boundary->setZ(10);

        QTRY_VERIFY(boundary->property("hasError").toBool());
        auto* heading = boundary->findChild<QQuickItem*>(QStringLiteral("errorHeading"));
        auto* report = boundary->findChild<QQuickItem*>(QStringLiteral("errorReport"));
        QVERIFY(heading && report);
        QCOMPARE(heading->property("text").toString(), QStringLiteral("Something went wrong"));
        const QString text = report->property("text").toString();
        QVERIFY2(text.startsWith(QStringLiteral("Cannot draw the broken page\n\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("notGiven")), qPrintable(text));

        // The code box scrolls as a whole: the scrolling area reaches its edges, and the text starts
        // 16 px in, so a long line runs on to the edge.
        auto* box = boundary->findChild<QQuickItem*>(QStringLiteral("errorBox"));
        auto* area = boundary->findChild<QQuickItem*>(QStringLiteral("errorReportArea"));
        QVERIFY(box && area);
        QCOMPARE(measure(area, box, Edge::LeftInside), 0.0);
        QCOMPARE(measure(area, box, Edge::RightInside), 0.0);
        QCOMPARE(measure(report, box, Edge::LeftInside), 16.0);
    }
};

QTEST_MAIN(PagesTest)
#include "PagesTest.moc"
