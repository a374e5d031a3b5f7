/*
 * Checks that the event bus works through the event loop: a subscription, like an event, takes
 * effect on a later turn and not inside the call. `listen` hands its unsubscribe function to a
 * completion callback, so a test must wait for that before it can use the function. Events reach
 * the listeners of their name in the order of subscription, and the unsubscribe function may be
 * called twice or after the bus is destroyed.
 */
#include "shell/events/EventBus.h"

#include <QTest>

using namespace corvane;

class EventBusTest : public QObject
{
    Q_OBJECT

private slots:
    void deliversLaterToEveryListenerOfTheName()
    {
        shell::EventBus bus;
        QStringList received;
        core::Unsubscribe first;
        bus.listen(
            QStringLiteral("pause-for"),
            [&](const QJsonValue& v) { received << QStringLiteral("a") + QString::number(v.toInteger()); },
            [&](core::Outcome<core::Unsubscribe> u) { first = u.value(); });
        bus.listen(
            QStringLiteral("pause-for"),
            [&](const QJsonValue& v) { received << QStringLiteral("b") + QString::number(v.toInteger()); },
            [](const core::Outcome<core::Unsubscribe>&) {});
        bus.listen(
            QStringLiteral("toggle-pause"), [&](const QJsonValue&) { received << QStringLiteral("other"); },
            [](const core::Outcome<core::Unsubscribe>&) {});
        QVERIFY(!first); // the subscription completes on a later turn
        QTRY_VERIFY(first);

        bus.emitEvent(QStringLiteral("pause-for"), 300000);
        // Still empty, as `emitEvent` does not call the listeners itself.
        QVERIFY(received.isEmpty());
        QTRY_COMPARE(received, (QStringList { QStringLiteral("a300000"), QStringLiteral("b300000") }));

        first();
        first(); // twice is harmless
        bus.emitEvent(QStringLiteral("pause-for"), 1);
        // The two earlier entries plus "b1": the removed listener adds nothing.
        QTRY_COMPARE(received.size(), 3);
        QCOMPARE(received.last(), QStringLiteral("b1"));
    }

    void unsubscribingAfterTheBusIsGoneIsHarmless()
    {
        // Declared outside the block so that it outlives the bus.
        core::Unsubscribe unsubscribe;
        {
            shell::EventBus bus;
            bus.listen(
                QStringLiteral("scan-clipboard"), [](const QJsonValue&) {},
                [&](core::Outcome<core::Unsubscribe> u) { unsubscribe = u.value(); });
            QTRY_VERIFY(unsubscribe);
        }
        unsubscribe();
    }
};

QTEST_GUILESS_MAIN(EventBusTest)
#include "EventBusTest.moc"
