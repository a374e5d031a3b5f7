#pragma once

// PageHarness: the window's content (the root, the pages and their models) as the program draws it,
// over an AppState, the controller (not started: no shell events) and fake facilities, in a 420×720
// view. Page tests click through it and the screenshot tool renders it. Once running, the controller
// watches the fake clipboard, which holds an empty text until a page writes to it.

#include "core/cloud/CloudClient.h"
#include "core/controller/AppController.h"
#include "core/operations/PlatformOperations.h"
#include "core/settings/SettingsStore.h"
#include "core/state/AppState.h"
#include "support/FakeFacilities.h"
#include "support/FakeKeyValueStore.h"
#include "ui/models/PageModels.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <memory>

namespace corvane::test {

class PageHarness
{
public:
    // The sign-in page talks to the cloud service at `cloudOrigin`; by default nothing listens there,
    // so a connect fails as without a network.
    explicit PageHarness(const QUrl& cloudOrigin = QUrl(QStringLiteral("https://127.0.0.1:9")));
    ~PageHarness();

    // Start-up over and the first run completed: the window shows the current page.
    void becomeRunning();
    // Loads the root; false (with the errors printed) when it cannot be created.
    bool load();
    QQuickView& view() { return *m_view; }
    QQuickItem* root() const;

    // The visible items named `objectName` on the current page, in tree order; the first, or null.
    QList<QQuickItem*> findAll(const QString& objectName) const;
    QQuickItem* find(const QString& objectName) const;
    QString textOf(const QString& objectName) const;
    // A left click in the middle of the item, as the pointer would, after scrolling it into view.
    static void click(QQuickItem* item);
    static void scrollIntoView(QQuickItem* item);
    // Waits until the blocks of the current page have entered.
    static void settle();

    // The web site's address the pages open links under.
    static inline const QString WEBSITE = QStringLiteral("https://www.example.test");

    FakeClock clock;
    FakeClipboard clipboard;
    FakeNotifications notifications;
    FakeWindow window;
    FakeLinks links;
    FakeStartAtLogin startAtLogin;
    FakeEvents events;
    FakeKeyValueStoreFacility store;
    core::AppState state { clock };
    core::SettingsStore settings { store };
    core::PlatformOperations platform { notifications, window, links };
    QNetworkAccessManager network;
    core::CloudClient cloud;
    ui::PageModels models { ui::PageServices {
        .state = state,
        .settings = settings,
        .clipboard = clipboard,
        .platform = platform,
        .startAtLogin = startAtLogin,
        .cloud = cloud,
        .clock = clock,
        .websiteUrl = WEBSITE,
    } };
    core::AppController controller { state, settings, clipboard, platform, events, clock };

private:
    QQmlEngine m_engine;
    QObject* m_errorLog = nullptr; // owned by the engine
    std::unique_ptr<QQuickView> m_view;
};

} // namespace corvane::test
