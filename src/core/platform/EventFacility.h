#pragma once

// Shell events: named events with a JSON payload, delivered to every listener. Completions follow
// the contract of core/async/Outcome.h.

#include "core/async/Outcome.h"

#include <QJsonValue>
#include <QString>

#include <functional>

namespace corvane::core {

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
