#pragma once

// CoreServices: what the view models are built on (the settings, the platform operations and the
// state) over fake facilities and an in-memory settings file.
// CoreApp: the whole core (those, the monitor and the controller), started the way the program
// starts it.

#include "core/controller/AppController.h"
#include "support/FakeFacilities.h"
#include "support/FakeKeyValueStore.h"
#include "support/Values.h"

#include <QTest>

#include <memory>

namespace corvane::test {

struct CoreServices
{
    FakeClock clock;
    FakeNotifications notifications;
    FakeWindow window;
    FakeLinks links;
    FakeKeyValueStoreFacility store;
    core::SettingsStore settings { store };
    core::PlatformOperations platform { notifications, window, links };
    core::AppState state { clock };
};

struct CoreApp : CoreServices
{
    FakeClipboard clipboard;
    FakeEvents events;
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
