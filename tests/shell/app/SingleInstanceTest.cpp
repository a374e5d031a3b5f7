// The single-instance claim in a private runtime directory: a later launch signals the holder, a
// socket or lock left by a program that no longer runs is taken over, and a live holder that does
// not answer keeps its claim; the holder reads a message in pieces, and closes silent, oversized
// and surplus connections.

#include "shell/app/SingleInstance.h"

#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace corvane;
using Role = shell::SingleInstance::Role;

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void aLaterLaunchActivatesTheFirst()
    {
        shell::SingleInstance first(QStringLiteral("com.example.one"));
        QCOMPARE(first.claim(), Role::First);
        shell::SingleInstance second(QStringLiteral("com.example.one"));
        QCOMPARE(second.claim(), Role::Other);

        // Asked before the first program has finished starting: answered once it has.
        int activations = 0;
        QTest::qWait(100); // the request must reach the first program before it listens: nothing to wait on
        first.onActivate([&] { ++activations; });
        QTRY_COMPARE(activations, 1);

        shell::SingleInstance otherProgram(QStringLiteral("com.example.two"));
        QCOMPARE(otherProgram.claim(), Role::First);
    }

    void leftoversOfAProgramThatNoLongerRunsAreTakenOver_data()
    {
        QTest::addColumn<bool>("leftoverLock");
        QTest::newRow("a file where the socket was") << false;
        QTest::newRow("and the lock of an ended process") << true;
    }

    void leftoversOfAProgramThatNoLongerRunsAreTakenOver()
    {
        QFETCH(bool, leftoverLock);
        const QString id = QStringLiteral("com.example.three") + (leftoverLock ? QStringLiteral("l") : QString());
        shell::SingleInstance restarted(id);
        QFile socketLeftover(restarted.socketPath());
        QVERIFY(socketLeftover.open(QIODevice::WriteOnly));
        socketLeftover.close();
        if (leftoverLock) {
            QProcess ended;
            ended.start(QStringLiteral("true"));
            QVERIFY(ended.waitForFinished());
            QFile lock(restarted.lockPath());
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(QByteArray::number(ended.processId()) + "\ncorvane\n\n");
            lock.close();
        }

        QCOMPARE(restarted.claim(), Role::First);
        int activations = 0;
        restarted.onActivate([&] { ++activations; });
        shell::SingleInstance later(id);
        QCOMPARE(later.claim(), Role::Other);
        QTRY_COMPARE(activations, 1);
    }

    void aLiveHolderThatDoesNotAnswerKeepsItsClaim()
    {
        shell::SingleInstance probe(QStringLiteral("com.example.four"));
        QLockFile holder(probe.lockPath()); // held by this live process, with nobody listening
        QVERIFY(holder.tryLock(0));

        QCOMPARE(probe.claim(300), Role::Other);
        QVERIFY(holder.isLocked());
        QVERIFY(QFile::exists(probe.lockPath()));
    }

    // What the holder makes of what a connection sends: an activation, or the connection closed.
    void messagesOnTheSocket_data()
    {
        QTest::addColumn<QByteArrayList>("pieces"); // written one after another, with a pause between
        QTest::addColumn<bool>("activates");

        QTest::newRow("activate in one piece") << QByteArrayList { "activate\n" } << true;
        QTest::newRow("activate in two pieces") << QByteArrayList { "acti", "vate\n" } << true;
        QTest::newRow("activate a byte at a time")
            << QByteArrayList { "a", "c", "t", "i", "v", "a", "t", "e", "\n" } << true;
        QTest::newRow("nothing at all") << QByteArrayList {} << false;
        QTest::newRow("activate without its line end") << QByteArrayList { "activate" } << false;
        QTest::newRow("an unknown message") << QByteArrayList { "deactivate\n" } << false;
        QTest::newRow("activate after more text") << QByteArrayList { "x", "activate\n" } << false;
        QTest::newRow("a message over the size cap, no line end")
            << QByteArrayList { QByteArray(shell::SingleInstance::MAX_MESSAGE_BYTES + 1, 'a') } << false;
        QTest::newRow("a line end only past the size cap")
            << QByteArrayList { QByteArray(shell::SingleInstance::MAX_MESSAGE_BYTES, 'a'), "\nactivate\n" } << false;
    }

    void messagesOnTheSocket()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(bool, activates);
        shell::SingleInstance holder(QStringLiteral("com.example.five"));
        QCOMPARE(holder.claim(), Role::First);
        int activations = 0;
        holder.onActivate([&] { ++activations; });

        QLocalSocket client;
        client.connectToServer(holder.socketPath());
        QVERIFY(client.waitForConnected(2000));
        for (const QByteArray& piece : pieces) {
            client.write(piece);
            QVERIFY(client.waitForBytesWritten(2000) || client.bytesToWrite() == 0);
            QTest::qWait(100);
        }
        // Answered or not, the holder closes the connection, a silent one within its limit.
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 10000);
        QCOMPARE(activations, activates ? 1 : 0);
        QTRY_COMPARE(holder.openConnections(), 0);
    }

    // A crowd of connections that say nothing: no more than the cap stay open at once, all are
    // closed soon, and a later launch gets through once they are.
    void manyConnectionsAtOnce()
    {
        shell::SingleInstance holder(QStringLiteral("com.example.six"));
        QCOMPARE(holder.claim(), Role::First);
        int activations = 0;
        holder.onActivate([&] { ++activations; });

        std::vector<std::unique_ptr<QLocalSocket>> crowd;
        int mostOpen = 0;
        for (int i = 0; i < 200; ++i) {
            crowd.push_back(std::make_unique<QLocalSocket>());
            crowd.back()->connectToServer(holder.socketPath());
            QCoreApplication::processEvents();
            mostOpen = std::max(mostOpen, holder.openConnections());
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                mostOpen = std::max(mostOpen, holder.openConnections());
                return std::all_of(crowd.begin(), crowd.end(), [](const auto& socket) {
                    return socket->state() == QLocalSocket::UnconnectedState;
                });
            },
            20000));
        QVERIFY2(mostOpen <= shell::SingleInstance::MAX_CONNECTIONS, qPrintable(QString::number(mostOpen)));
        QVERIFY(mostOpen > 0);
        QTRY_COMPARE(holder.openConnections(), 0);

        shell::SingleInstance later(QStringLiteral("com.example.six"));
        QCOMPARE(later.claim(), Role::Other);
        QTRY_COMPARE(activations, 1);
    }

private:
    QTemporaryDir m_runtime;
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
