#include "shell/app/ShellApplication.h"

#include "core/BuildConfig.h"
#include "core/cloud/CloudClient.h"
#include "core/controller/AppController.h"
#include "core/network/AllowedAddresses.h"
#include "core/operations/PlatformOperations.h"
#include "core/permissions/PermissionGuard.h"
#include "core/settings/JsonFileStore.h"
#include "core/settings/SettingsStore.h"
#include "core/state/AppState.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/events/EventBus.h"
#include "shell/icons/AppIcon.h"
#include "shell/platform/DesktopLinks.h"
#include "shell/platform/StartAtLogin.h"
#include "shell/platform/WindowControl.h"
#include "shell/platform/clipboard/SystemClipboard.h"
#include "shell/platform/notifications/SystemNotifications.h"
#include "shell/tray/Tray.h"
#include "shell/window/MainWindow.h"
#include "ui/PageEngine.h"
#include "ui/RestrictedNetworkFactory.h"
#include "ui/assets/Assets.h"
#include "ui/models/PageModels.h"

#include <QApplication>
#include <QQmlEngine>
#include <QSystemTrayIcon>
#include <QtDebug>

namespace corvane::shell {

namespace {

const QString MAIN_WINDOW = QStringLiteral("main");

} // namespace

// Everything the program holds, in the order it is built (and so destroyed in reverse).
struct ShellApplication::Parts
{
    // The guard takes its permissions from the manifest member rather than from the parameter,
    // which has been moved from by then; this works because manifest is declared first. The
    // windowControl callback looks the window up on each call, since no window exists yet.
    explicit Parts(Manifest m)
        : manifest(std::move(m))
        , guard(core::PermissionSet(manifest.permissions))
        , store(core::appDataDirectory(manifest.identifier))
        , links(manifest.linkScope)
        , windowControl([this] { return static_cast<QWindow*>(window.get()); })
    {
    }

    Manifest manifest;
    core::PermissionGuard guard;

    // The facilities, and the guarded views of them that the core and the pages get.
    SystemClipboard clipboard;
    // Like the clipboard, this is only filled in by openFacilities(); its facility must not be
    // used before that.
    SystemNotifications notifications;
    core::JsonFileStoreFacility store;
    DesktopLinks links;
    WindowControl windowControl;
    std::unique_ptr<core::StartAtLoginFacility> startAtLogin = createStartAtLogin();
    EventBus events;
    // The guarded views are built over the facilities above and share one guard. They are declared
    // after both, so they are destroyed before what they were built on.
    std::unique_ptr<core::GuardedClipboard> guardedClipboard;
    std::unique_ptr<core::GuardedNotifications> guardedNotifications;
    std::unique_ptr<core::GuardedKeyValueStore> guardedStore;
    std::unique_ptr<core::GuardedLinks> guardedLinks;
    std::unique_ptr<core::GuardedWindow> guardedWindow;
    std::unique_ptr<core::GuardedEvents> guardedEvents;

    CommandRegistry commands;

    // The window and its content: the pages over the core.
    core::SystemClock clock;
    std::unique_ptr<core::AppState> state;
    std::unique_ptr<core::SettingsStore> settings;
    std::unique_ptr<core::PlatformOperations> platform;
    std::unique_ptr<core::AppController> controller;
    // The cloud service is reached only through its own policy: its origin and nothing else.
    core::RestrictedNetworkAccessManager cloudNetwork { core::AllowedAddresses::CloudClient(
        QUrl(QString::fromUtf16(core::API_BASE_URL))) };
    core::CloudClient cloud { QUrl(QString::fromUtf16(core::API_BASE_URL)), cloudNetwork };
    std::unique_ptr<ui::PageModels> pageModels;
    ui::RestrictedNetworkFactory networkFactory;
    std::unique_ptr<QQmlEngine> engine;
    ui::QmlErrorLog* qmlErrors = nullptr; // owned by the engine
    std::unique_ptr<MainWindow> window;

    // Gone before the window and the notifications.
    std::unique_ptr<Tray> tray;
};

// Only constructs the parts; no window, tray or guarded view exists until start() runs. The event
// bus and command registry can be used straight away.
ShellApplication::ShellApplication(Manifest manifest, QObject* parent)
    : QObject(parent)
    , m_parts(std::make_unique<Parts>(std::move(manifest)))
{
}

ShellApplication::~ShellApplication() = default;

QWindow* ShellApplication::mainWindow() const
{
    return m_parts->window.get();
}

EventBus& ShellApplication::events()
{
    return m_parts->events;
}

CommandRegistry& ShellApplication::commands()
{
    return m_parts->commands;
}

void ShellApplication::bringForward()
{
    // Does nothing before the window is created or when the manifest asks for none.
    if (QWindow* window = mainWindow()) {
        showWindow(*window);
        focusWindow(*window);
    }
}

core::Outcome<void> ShellApplication::start(WindowAtStart windowAtStart)
{
    openFacilities();
    if (core::Outcome<void> created = createWindow(); !created.ok())
        return created;
    // Checked before the tray is built, so a missing image stops start-up while the window is
    // still hidden.
    const QIcon trayIcon = AppIcon::trayIcon();
    if (trayIcon.isNull())
        return core::Failure::error(QStringLiteral("Failed to setup app: the tray icon image is missing"));
    startTray(trayIcon);
    // The window is shown before its pages are loaded, so a page failure is reported with the
    // window and tray already up.
    showAtStart(windowAtStart);
    if (core::Outcome<void> loaded = loadPages(); !loaded.ok())
        return loaded;
    // The controller exists only if loadPages() found a window. It starts last, once the pages
    // that were handed it have loaded.
    if (m_parts->controller)
        m_parts->controller->start();
    return {};
}

void ShellApplication::openFacilities()
{
    Parts& p = *m_parts;
    p.clipboard = openSystemClipboard();
    // As the program quits, a text it owns goes to the session's clipboard manager (X11), while the
    // clipboard's connection is still there to serve it.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (m_parts->clipboard.handOverAtQuit)
            m_parts->clipboard.handOverAtQuit();
    });
    if (!p.clipboard.unavailableReason.isEmpty())
        qWarning().noquote() << "Clipboard monitoring is not available on this desktop:"
                             << p.clipboard.unavailableReason;
    // Notifications go to the system's notification service where there is one, and to the tray
    // balloon otherwise (the tray comes up later in start-up).
    p.notifications = openSystemNotifications(p.manifest.productName, [this]() -> QSystemTrayIcon* {
        return m_parts->tray ? &m_parts->tray->icon() : nullptr;
    });

    p.guardedClipboard = std::make_unique<core::GuardedClipboard>(*p.clipboard.facility, p.guard);
    p.guardedNotifications = std::make_unique<core::GuardedNotifications>(*p.notifications.facility, p.guard);
    p.guardedStore = std::make_unique<core::GuardedKeyValueStore>(p.store, p.guard);
    p.guardedLinks = std::make_unique<core::GuardedLinks>(p.links, p.guard);
    p.guardedWindow = std::make_unique<core::GuardedWindow>(p.windowControl, p.guard);
    p.guardedEvents = std::make_unique<core::GuardedEvents>(p.events, p.guard);
}

core::Outcome<void> ShellApplication::createWindow()
{
    Parts& p = *m_parts;
    const WindowConfig* config = p.manifest.window(MAIN_WINDOW);
    // A missing entry, or one with create off, counts as success: the engine and window stay null,
    // and the later steps test for that.
    if (!config || !config->create)
        return {};
    if (!ui::registerFonts())
        return core::Failure::error(QStringLiteral("Cannot load the embedded fonts"));
    p.engine = std::make_unique<QQmlEngine>();
    // Qt requires the factory to be set before the engine runs any QML; otherwise requests could
    // go out through a default network manager.
    p.engine->setNetworkAccessManagerFactory(&p.networkFactory);
    p.qmlErrors = ui::preparePageEngine(*p.engine);
    // The window borrows the engine; Parts keeps ownership.
    p.window = std::make_unique<MainWindow>(*config, p.engine.get());
    p.window->setIcon(AppIcon::windowIcon());
    return {};
}

core::Outcome<void> ShellApplication::loadPages()
{
    Parts& p = *m_parts;
    if (!p.window)
        return {};
    p.state = std::make_unique<core::AppState>(p.clock);
    p.state->setClipboardAvailable(p.clipboard.unavailableReason.isEmpty());
    p.settings = std::make_unique<core::SettingsStore>(*p.guardedStore);
    p.platform = std::make_unique<core::PlatformOperations>(*p.guardedNotifications, *p.guardedWindow, *p.guardedLinks);
    p.controller = std::make_unique<core::AppController>(*p.state, *p.settings, *p.guardedClipboard, *p.platform,
                                                         *p.guardedEvents, p.clock);
    p.pageModels = std::make_unique<ui::PageModels>(ui::PageServices {
        .state = *p.state,
        .settings = *p.settings,
        .clipboard = *p.guardedClipboard,
        .platform = *p.platform,
        .startAtLogin = *p.startAtLogin,
        .cloud = p.cloud,
        .clock = p.clock,
        .websiteUrl = QString::fromUtf16(core::WEBSITE_URL),
    });
    ui::connectNotificationActions(*p.controller, *p.pageModels);
    p.window->setInitialProperties({ { QStringLiteral("controller"), QVariant::fromValue(p.controller.get()) },
                                     { QStringLiteral("models"), QVariant::fromValue(p.pageModels.get()) },
                                     { QStringLiteral("errorLog"), QVariant::fromValue(p.qmlErrors) } });
    p.window->setSource(ui::ROOT_URL);
    if (p.window->status() == QQuickView::Error) {
        QStringList errors;
        for (const QQmlError& error : p.window->errors())
            errors.append(error.toString());
        return core::Failure::error(QStringLiteral("Cannot load the pages: ") + errors.join(u'\n'));
    }
    return {};
}

void ShellApplication::showAtStart(WindowAtStart windowAtStart)
{
    Parts& p = *m_parts;
    if (!p.window)
        return;
    // A hidden start with a system tray leaves the window as created, to be opened later from the
    // tray or by bringForward().
    if (windowAtStart == WindowAtStart::Shown)
        p.window->show();
    else if (!QSystemTrayIcon::isSystemTrayAvailable())
        p.window->showMinimized(); // without a tray, a hidden window could not be reached at all
    // Evaluated when called rather than here, so it follows a system tray that appears or
    // disappears while the program runs.
    p.window->installCloseHandler([this] { return m_parts->tray && QSystemTrayIcon::isSystemTrayAvailable(); });
}

void ShellApplication::startTray(const QIcon& icon)
{
    Parts& p = *m_parts;
    // The handlers reach the window and events through this object at call time, so they also work
    // with no window. Quitting uses exit(0), which ends the event loop without first asking
    // windows to close, as quit() may do.
    TrayHandlers handlers {
        .mainWindow = [this] { return mainWindow(); },
        .emitEvent
        = [this](const QString& event, const QJsonValue& payload) { m_parts->events.emitEvent(event, payload); },
        .quit = [] { QCoreApplication::exit(0); },
    };
    p.tray = std::make_unique<Tray>(icon, std::move(handlers));
}

} // namespace corvane::shell
