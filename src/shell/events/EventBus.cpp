/*
 * Delivers named events to handlers through queued calls on the bus object. Subscriptions sit in
 * one vector, which listen extends, deliver reads and the unsubscribe operation shortens. Ids rise
 * by one per subscription, so an old unsubscribe never removes a newer listener.
 */
#include "shell/events/EventBus.h"

#include <QPointer>

namespace corvane::shell {

void EventBus::emitEvent(const QString& event, const QJsonValue& payload)
{
    QMetaObject::invokeMethod(
        this, [this, event, payload] { deliver(event, payload); }, Qt::QueuedConnection);
}

void EventBus::deliver(const QString& event, const QJsonValue& payload)
{
    // A handler may subscribe or unsubscribe: deliver to the listeners of this moment.
    std::vector<core::EventHandler> handlers;
    // Copied handlers keep this loop clear of vector changes; one unsubscribed by an earlier
    // handler still runs this round.
    for (const Listener& listener : m_listeners) {
        if (listener.event == event)
            handlers.push_back(listener.handler);
    }
    for (const core::EventHandler& handler : handlers)
        handler(payload);
}

void EventBus::listen(const QString& event, core::EventHandler handler, core::Completion<core::Unsubscribe> done)
{
    const quint64 id = ++m_lastId;
    m_listeners.push_back(Listener { id, event, std::move(handler) });
    core::Unsubscribe unsubscribe = [bus = QPointer(this), id] {
        if (EventBus* self = bus.data())
            std::erase_if(self->m_listeners, [id](const Listener& listener) { return listener.id == id; });
    };
    QMetaObject::invokeMethod(
        this, [done = std::move(done), unsubscribe = std::move(unsubscribe)] { done(unsubscribe); },
        Qt::QueuedConnection);
}

} // namespace corvane::shell
