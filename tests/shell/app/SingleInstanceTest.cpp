// The single-instance claim in a private runtime directory: a later launch signals the holder, a
// socket or lock left by a program that no longer runs is taken over, and a live holder that does
// not answer keeps its claim.

#include "shell/app/SingleInstance.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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

private:
    QTemporaryDir m_runtime;
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
