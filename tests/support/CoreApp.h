#pragma once

// CoreApp: the whole core (settings, state, controller) over fake facilities and an in-memory
// settings file, started the way the program starts it.

#include "core/controller/AppController.h"
#include "support/FakeFacilities.h"
#include "support/FakeKeyValueStore.h"

#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace corvane::test {

inline QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

struct CoreApp
{
    test::FakeClock clock;
    test::FakeClipboard clipboard;
    test::FakeNotifications notifications;
    test::FakeWindow window;
    test::FakeLinks links;
    test::FakeEvents events;
    test::FakeKeyValueStoreFacility store;
    core::SettingsStore settings { store };
    core::PlatformOperations platform { notifications, window, links };
    core::AppState state { clock };
    std::unique_ptr<core::AppController> controller;

    explicit CoreApp(const QJsonObject& file = object(R"({"first_run_completed": true})"))
    {
        store.contents = file;
        clipboard.content = QStringLiteral("nothing to see");
    }

    void start()
    {
        controller = std::make_unique<core::AppController>(state, settings, clipboard, platform, events, clock);
        controller->start();
        QTRY_VERIFY(!state.isLoading());
        QTRY_COMPARE(events.listenerCount(core::SHELL_EVENTS::PAUSE_FOR), 1);
        settle(); // the monitor's first check
    }

    // Waits until the monitor has no scan in flight and its reports have been handled.
    void settle()
    {
        if (controller->monitor())
            QTRY_VERIFY(!controller->monitor()->isScanning());
        QCoreApplication::processEvents();
    }

    void tick()
    {
        controller->monitor()->checkClipboard();
        settle();
    }
};

} // namespace corvane::test
