// corvane-screenshots: renders every state of the pages to PNG files, one per state, so the look can
// be compared at a glance. Run it on the offscreen platform (scripts/screenshots does), where the
// software renderer draws the same pixels on every machine.
//
//   corvane-screenshots <output directory>

#include "core/json/PolicyJson.h"
#include "engine/detect/Detector.h"
#include "engine/records/DefaultRules.h"
#include "support/PageHarness.h"
#include "support/TestHttpsServer.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlError>
#include <QQuickItem>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace corvane;
using core::AppState;
using core::PauseState;

namespace {

constexpr qint64 MINUTE_MS = 60 * 1000;

core::ScanResultPtr scan(const QString& text)
{
    detect::Detector detector(records::DEFAULT_RULES, {});
    return std::make_shared<records::ScanResult>(detector.scan(text.toStdU16String()));
}

std::optional<core::PolicyConfig> workspaceConfig()
{
    const QByteArray json = R"({
        "workspaceId": "ws_01", "workspaceName": "Acme Engineering", "policyMode": "ENFORCE",
        "rules": [
            {"id": "r1", "category": "SECRET_TOKEN", "severity": "CRITICAL", "action": "BLOCK", "enabled": true},
            {"id": "r2", "category": "PRIVATE_KEY", "severity": "CRITICAL", "action": "BLOCK", "enabled": true},
            {"id": "r3", "category": "EMAIL", "severity": "LOW", "action": "WARN", "enabled": true},
            {"id": "r4", "category": "PHONE", "severity": "LOW", "action": "ALLOW", "enabled": false}
        ],
        "allowlist": []
    })";
    return core::PolicyConfig::fromStored(QJsonDocument::fromJson(json).object());
}

const QString SEVERE_TEXT = QStringLiteral(
    "deploy:\n  aws_access_key_id = AKIAIOSFODNN7EXAMPLE\n  password: hunter2hunter2\n  owner: dana@example.com\n");
const QString WARNING_TEXT = QStringLiteral("Please reply to dana@example.com by Friday.");

QString longText()
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("line %1: key AKIAIOSFODNN7EXAMPL%2 mail user%1@example.com call 415-555-01%3\n")
                    .arg(i)
                    .arg(QChar(u'A' + i))
                    .arg(10 + i);
    text += QStringLiteral("card 4111 1111 1111 1111 ssn 123-45-6789 at 1600 Pennsylvania Avenue, Washington 20500\n");
    text += QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA7\n-----END RSA PRIVATE KEY-----\n");
    text += QStringLiteral("postgres://admin:s3cretpass@db.internal:5432/app");
    return text;
}

void showPage(test::PageHarness& h, AppState::PageId page)
{
    h.becomeRunning();
    h.state.setCurrentPage(page);
}

void signIn(AppState& state, bool withEmail)
{
    state.setAuth(QStringLiteral("token"), QStringLiteral("ws_01"), QStringLiteral("Acme Engineering"),
                  withEmail ? std::optional(QStringLiteral("dana@example.com")) : std::nullopt,
                  QStringLiteral("user_01"));
    state.setConfig(workspaceConfig());
    state.setLastSyncAt(QStringLiteral("2026-12-15T09:41:00.000Z"));
}

// The act of a scene that scrolls the page until the item named `objectName` is in view.
std::function<void(test::PageHarness&)> scrolledTo(const char* objectName)
{
    return [objectName](test::PageHarness& h) {
        test::PageHarness::settle();
        test::PageHarness::scrollIntoView(h.find(QString::fromLatin1(objectName)));
    };
}

// A scene: how the state looks before the window is drawn, and what the user has done since.
struct Scene
{
    const char* name;
    std::function<void(test::PageHarness&)> prepare;
    std::function<void(test::PageHarness&)> act = [](test::PageHarness&) {};
    // The scene needs the local cloud service.
    bool online = false;
    // A passing state to catch ("Copied!", a spinning "Sync"): done once the page has settled, right
    // before the picture is taken.
    std::function<void(test::PageHarness&)> moment = {};
    // A page taller than the window: also drawn scrolled to its end, as "<name>-bottom".
    bool alsoAtBottom = false;
};

const Scene SCENES[] = {
    { "loading", [](test::PageHarness&) {} },
    { .name = "setup-unknown",
      .prepare =
          [](test::PageHarness& h) {
              h.state.setLoading(false);
              h.notifications.setManual(true); // the permission check never answers
          },
      .alsoAtBottom = true },
    { .name = "setup-granted",
      .prepare = [](test::PageHarness& h) { h.state.setLoading(false); },
      .alsoAtBottom = true },
    { .name = "setup-protection-off",
      .prepare = [](test::PageHarness& h) { h.state.setLoading(false); },
      .act = [](test::PageHarness& h) { h.models.setup()->toggleProtection(); },
      .alsoAtBottom = true },
    { .name = "setup-saving",
      .prepare =
          [](test::PageHarness& h) {
              h.state.setLoading(false);
              h.store.setManual(true); // the settings file never opens
          },
      .act =
          [](test::PageHarness& h) {
              QTRY_VERIFY(h.models.setup()->permissionGranted());
              h.models.setup()->continueSetup();
          },
      .alsoAtBottom = true },
    { "login-select", [](test::PageHarness& h) { showPage(h, AppState::PageId::Login); } },
    { "login-email-error", [](test::PageHarness& h) { showPage(h, AppState::PageId::Login); },
      [](test::PageHarness& h) {
          h.models.login()->chooseEmail();
          h.models.login()->sendLink();
      } },
    { "login-email-sent", [](test::PageHarness& h) { showPage(h, AppState::PageId::Login); },
      [](test::PageHarness& h) {
          h.models.login()->chooseEmail();
          h.models.login()->setEmail(QStringLiteral("dana@example.com"));
          h.models.login()->sendLink();
          QTRY_COMPARE(h.models.login()->emailStep(), ui::LoginPageModel::EmailStep::Sent);
      },
      true },
    { "login-code-busy", [](test::PageHarness& h) { showPage(h, AppState::PageId::Login); },
      [](test::PageHarness& h) {
          h.models.login()->chooseCode();
          h.models.login()->setCode(QStringLiteral("abc123"));
          h.models.login()->connectWithCode();
      },
      true },
    { "login-code-error", [](test::PageHarness& h) { showPage(h, AppState::PageId::Login); },
      [](test::PageHarness& h) {
          h.models.login()->chooseCode();
          h.models.login()->setCode(QStringLiteral("abc12"));
          h.models.login()->connectWithCode();
      } },
    { "settings-connected",
      [](test::PageHarness& h) {
          showPage(h, AppState::PageId::Settings);
          signIn(h.state, true);
      } },
    { "settings-connected-without-email",
      [](test::PageHarness& h) {
          showPage(h, AppState::PageId::Settings);
          signIn(h.state, false);
      } },
    { "settings-connected-scrolled-down",
      [](test::PageHarness& h) {
          showPage(h, AppState::PageId::Settings);
          signIn(h.state, true);
      },
      scrolledTo("logOutButton") },
    { .name = "settings-syncing",
      .prepare =
          [](test::PageHarness& h) {
              showPage(h, AppState::PageId::Settings);
              signIn(h.state, true);
          },
      // A quarter of the spin, well inside its second.
      .moment =
          [](test::PageHarness& h) {
              h.models.settings()->sync();
              QTest::qWait(250);
          } },
    { "settings-local-only",
      [](test::PageHarness& h) {
          showPage(h, AppState::PageId::Settings);
          h.state.setLocalOnlyMode(true);
      } },
    { "settings-not-connected", [](test::PageHarness& h) { showPage(h, AppState::PageId::Settings); } },
    { "settings-start-at-login-failed", [](test::PageHarness& h) { showPage(h, AppState::PageId::Settings); },
      [](test::PageHarness& h) {
          h.startAtLogin.setFailure
              = core::Failure::error(QStringLiteral("Cannot create the folder /home/ada/.config/autostart"));
          h.models.settings()->toggleStartAtLogin();
          QTRY_VERIFY(!h.models.settings()->startAtLoginError().isEmpty());
      } },
    { "settings-signed-in-without-workspace",
      [](test::PageHarness& h) {
          showPage(h, AppState::PageId::Settings);
          h.state.setAuth(QStringLiteral("token"), std::nullopt);
      } },
    { "settings-signed-in-without-workspace-scrolled-down",
      [](test::PageHarness& h) {
          showPage(h, AppState::PageId::Settings);
          h.state.setAuth(QStringLiteral("token"), std::nullopt);
      },
      scrolledTo("logOutButton") },
    { "main-default", [](test::PageHarness& h) { h.becomeRunning(); } },
    { "main-paused",
      [](test::PageHarness& h) {
          h.becomeRunning();
          h.state.setPauseState(PauseState::untilResumed());
      } },
    { "main-timed-pause",
      [](test::PageHarness& h) {
          h.becomeRunning();
          h.state.setPauseState(PauseState::until(h.clock.now + 4 * MINUTE_MS + 1000));
      } },
    { "main-resuming",
      [](test::PageHarness& h) {
          h.becomeRunning();
          h.state.setProtectionEnabled(false);
          h.state.setPauseState(PauseState::until(h.clock.now - 1000));
      } },
    { "main-workspace",
      [](test::PageHarness& h) {
          h.becomeRunning();
          h.state.setAuth(QStringLiteral("token"), QStringLiteral("ws_01"), QStringLiteral("Acme Engineering"),
                          QStringLiteral("dana@example.com"), QStringLiteral("user_01"));
          h.state.setConfig(workspaceConfig());
          h.state.setLastSyncAt(QStringLiteral("2026-12-15T09:41:00.000Z"));
          for (auto [key, times] : { std::pair { AppState::StatKey::Blocked, 3 },
                                     { AppState::StatKey::Warned, 12 },
                                     { AppState::StatKey::Sanitized, 7 },
                                     { AppState::StatKey::Allowed, 1 } })
              for (int i = 0; i < times; ++i)
                  h.state.incrementStat(key);
      } },
    { "main-local",
      [](test::PageHarness& h) {
          h.becomeRunning();
          h.state.setLocalOnlyMode(true);
      } },
    { "detection-severe",
      [](test::PageHarness& h) {
          h.becomeRunning();
          h.state.setCurrentDetection(scan(SEVERE_TEXT), SEVERE_TEXT);
      } },
    { .name = "detection-copied",
      .prepare =
          [](test::PageHarness& h) {
              h.becomeRunning();
              h.state.setCurrentDetection(scan(SEVERE_TEXT), SEVERE_TEXT);
          },
      // "Copied!" holds for 1.5 s; the picture waits only for the button's fade to half opacity.
      .moment =
          [](test::PageHarness& h) {
              h.models.detection()->copySafe();
              QTRY_VERIFY(h.models.detection()->copied());
              QTest::qWait(200);
          } },
    { "detection-warning",
      [](test::PageHarness& h) {
          h.becomeRunning();
          h.state.setCurrentDetection(scan(WARNING_TEXT), WARNING_TEXT);
      } },
    { "detection-without-sanitized-text",
      [](test::PageHarness& h) {
          h.becomeRunning();
          auto result = std::make_shared<records::ScanResult>(*scan(SEVERE_TEXT));
          result->sanitizedText.reset();
          h.state.setCurrentDetection(result, SEVERE_TEXT);
      } },
    { "detection-long-many",
      [](test::PageHarness& h) {
          h.becomeRunning();
          const QString text = longText();
          h.state.setCurrentDetection(scan(text), text);
      } },
};

// The error screen as a page that fails to draw leaves it: the message and the QML engine's own
// error list. The page fails on its missing model alone, before any binding could read it, so the
// run prints nothing that looks like a failure of the tool.
void showError(test::PageHarness& h)
{
    QQmlComponent broken(h.view().engine());
    broken.setData("import QtQuick\nItem {\n    required property QtObject model\n}\n",
                   QUrl(QStringLiteral("qrc:/qt/qml/Corvane/qml/pages/SettingsPage.qml")));
    std::unique_ptr<QObject> page(broken.create());
    QStringList errors;
    for (const QQmlError& error : broken.errors())
        errors.append(error.toString());
    QMetaObject::invokeMethod(h.root(), "fail", Q_ARG(QVariant, QStringLiteral("Cannot draw the settings page")),
                              Q_ARG(QVariant, errors.join(u'\n')));
}

// Moves the page's scrolling content area to its end.
void scrollToEnd(test::PageHarness& h)
{
    QQuickItem* area = h.find(QStringLiteral("centredContent"));
    const qreal end = area->property("contentHeight").toReal() - area->height();
    area->setProperty("contentY", std::max<qreal>(0, end));
}

bool save(test::PageHarness& h, const QDir& out, const QString& name)
{
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!h.view().grabWindow().save(path)) {
        std::fprintf(stderr, "corvane-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane-screenshots <output directory>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "corvane-screenshots: cannot create %s\n", argv[1]);
        return 1;
    }

    // The local cloud service of the sign-in scenes: a sent link, and a connect that never answers.
    test::TrustedCertificates certificates;
    test::TestHttpsServer cloud;
    QString error;
    const bool online = certificates.make(&error) && certificates.start(cloud, &error);
    if (online) {
        test::ScriptedResponse sent;
        sent.body = "{}";
        test::ScriptedResponse never;
        never.hold = true;
        cloud.respond("/v1/auth/magic-link", sent);
        cloud.respond("/v1/extension/connect", never);
    } else {
        std::fprintf(stderr, "corvane-screenshots: no local cloud service (%s); its scenes are left out\n",
                     qPrintable(error));
    }

    bool ok = true;
    for (const Scene& scene : SCENES) {
        if (scene.online && !online)
            continue;
        test::PageHarness h(scene.online ? cloud.origin() : QUrl(QStringLiteral("https://127.0.0.1:9")));
        scene.prepare(h);
        if (!h.load()) {
            ok = false;
            continue;
        }
        scene.act(h);
        test::PageHarness::settle();
        if (scene.moment)
            scene.moment(h);
        const QString name = QString::fromLatin1(scene.name);
        ok = save(h, out, name) && ok;
        if (scene.alsoAtBottom) {
            scrollToEnd(h);
            ok = save(h, out, name + QStringLiteral("-bottom")) && ok;
        }
    }
    test::PageHarness h;
    h.becomeRunning();
    if (h.load()) {
        showError(h);
        test::PageHarness::settle();
        ok = save(h, out, QStringLiteral("error")) && ok;
    } else {
        ok = false;
    }
    return ok ? 0 : 1;
}
