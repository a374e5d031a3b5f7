/*
 * Runs the notification permission check of PlatformOperations against fake facilities. Each row
 * sets the state the fake service reports and the answer the system would give, then compares the
 * outcome and the exact calls made. A decided state must settle the matter alone; "default" must
 * lead to a second question.
 */
#include "core/operations/PlatformOperations.h"
#include "support/FakeFacilities.h"

#include <QTest>

using namespace corvane;
using Answer = corvane::core::PlatformOperations::NotificationPermission;

// Qt Test stores column values by meta type, so the enum must be declared before addColumn and
// QFETCH can use it.
Q_DECLARE_METATYPE(Answer)

class PlatformOperationsTest : public QObject
{
    Q_OBJECT

private slots:
    void checkNotificationPermission_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("systemGrants");
        QTest::addColumn<Answer>("allowed");
        QTest::addColumn<QStringList>("calls");

        const QStringList stateOnly { QStringLiteral("permissionState") };
        const QStringList asked { QStringLiteral("permissionState"), QStringLiteral("isPermissionGranted") };
        // In the three decided rows the system's answer contradicts the state, so a check that
        // asked the system anyway would come out wrong.
        QTest::newRow("granted is taken as it is")
            << QStringLiteral("granted") << false << Answer::Granted << stateOnly;
        QTest::newRow("denied is taken as it is") << QStringLiteral("denied") << true << Answer::Denied << stateOnly;
        QTest::newRow("no service is taken as it is")
            << QStringLiteral("unavailable") << true << Answer::Unavailable << stateOnly;
        QTest::newRow("undecided asks the system: yes")
            << QStringLiteral("default") << true << Answer::Granted << asked;
        QTest::newRow("undecided asks the system: no") << QStringLiteral("default") << false << Answer::Denied << asked;
    }

    void checkNotificationPermission()
    {
        QFETCH(QString, state);
        QFETCH(bool, systemGrants);
        QFETCH(Answer, allowed);
        QFETCH(QStringList, calls);

        test::FakeNotifications notifications;
        test::FakeWindow window;
        test::FakeLinks links;
        notifications.state = state;
        notifications.systemGrants = systemGrants;
        core::PlatformOperations platform(notifications, window, links);

        std::optional<Answer> answer;
        platform.checkNotificationPermission([&](core::Outcome<Answer> outcome) { answer = outcome.value(); });
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, allowed);
        // Comparing the whole list also catches a superfluous call or a changed order.
        QCOMPARE(notifications.calls, calls);
    }
};

QTEST_GUILESS_MAIN(PlatformOperationsTest)
#include "PlatformOperationsTest.moc"
