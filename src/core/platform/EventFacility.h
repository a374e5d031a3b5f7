#pragma once

// Shell events: named events with a JSON payload, delivered to every listener. Completions follow
// the contract of core/async/Outcome.h.

#include "core/async/Outcome.h"

#include <QJsonValue>
#include <QString>

#include <functional>

namespace corvane::core {

// The events the tray sends: pause-for carries a whole number of milliseconds, the others null.
namespace SHELL_EVENTS {
inline const QString SCAN_CLIPBOARD = QStringLiteral("scan-clipboard");
inline const QString TOGGLE_PAUSE = QStringLiteral("toggle-pause");
inline const QString PAUSE_FOR = QStringLiteral("pause-for");
inline const QString OPEN_SETTINGS = QStringLiteral("open-settings");
} // namespace SHELL_EVENTS

using EventHandler = std::function<void(const QJsonValue& payload)>;
// Ends one subscription; calling it again does nothing.
using Unsubscribe = std::function<void()>;

class EventFacility
{
public:
    virtual ~EventFacility() = default;

    // Subscribes `handler` to `event`; yields the operation that ends the subscription once it is in place.
    virtual void listen(const QString& event, EventHandler handler, Completion<Unsubscribe> done) = 0;
};

} // namespace corvane::core
