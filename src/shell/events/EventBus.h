#pragma once

// EventBus: the shell events, in process. An emitted event reaches every listener of its name on a
// later turn of the event loop (never inside `emitEvent`), in the order of emission. Subscribing
// completes (queued) with the operation that ends the subscription; calling that operation after the
// bus is gone, or twice, does nothing.

#include "core/platform/EventFacility.h"

#include <QJsonValue>
#include <QObject>
#include <QString>

#include <vector>

namespace corvane::shell {

class EventBus final : public QObject, public core::EventFacility
{
    Q_OBJECT

public:
    using QObject::QObject;

    void emitEvent(const QString& event, const QJsonValue& payload = QJsonValue::Null);
    void listen(const QString& event, core::EventHandler handler, core::Completion<core::Unsubscribe> done) override;

private:
    struct Listener
    {
        quint64 id;
        QString event;
        core::EventHandler handler;
    };

    void deliver(const QString& event, const QJsonValue& payload);

    std::vector<Listener> m_listeners; // in subscription order, which delivery follows
    quint64 m_lastId = 0;
};

} // namespace corvane::shell
