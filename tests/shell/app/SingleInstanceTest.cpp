#include "shell/app/SingleInstance.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;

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
        QVERIFY(!first.signalRunningInstance()); // nobody runs yet
        int activations = 0;
        QVERIFY(first.listen([&] { ++activations; }));

        shell::SingleInstance second(QStringLiteral("com.example.one"));
        QVERIFY(second.signalRunningInstance());
        QTRY_COMPARE(activations, 1);

        shell::SingleInstance otherProgram(QStringLiteral("com.example.two"));
        QVERIFY(!otherProgram.signalRunningInstance());
    }

    void aLeftoverSocketIsTakenOver()
    {
        shell::SingleInstance crashed(QStringLiteral("com.example.three"));
        QFile leftover(crashed.socketPath());
        QVERIFY(leftover.open(QIODevice::WriteOnly)); // a file where the socket was
        leftover.close();

        QVERIFY(!crashed.signalRunningInstance());
        int activations = 0;
        QVERIFY(crashed.listen([&] { ++activations; }));
        shell::SingleInstance later(QStringLiteral("com.example.three"));
        QVERIFY(later.signalRunningInstance());
        QTRY_COMPARE(activations, 1);
    }

private:
    QTemporaryDir m_runtime;
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
