// The native commands: their answers and rejections, that they leave the clipboard and the log
// alone, and that the work runs on the thread pool while the answer comes back on the GUI thread.

#include "shell/commands/CommandRegistry.h"
#include "support/LogCapture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <memory>

using namespace corvane;

namespace {

// Malformed JSON gives an empty object instead of an error, because `fromJson` then returns a null
// document. A typo in a row therefore tests the command without arguments.
QJsonObject arguments(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// What one invocation delivered, filled in by the callback in `call()`. `outcome` stays empty when
// nothing arrives within the wait, and the two flags mean something only once it is set.
struct Answer
{
    std::optional<core::Outcome<QJsonValue>> outcome;
    bool beforeReturn = false;
    bool offGuiThread = false;
};

} // namespace

class CommandRegistryTest : public QObject
{
    Q_OBJECT

private slots:
    void invoke_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QJsonValue>("result"); // when accepted
        QTest::addColumn<QString>("rejection"); // the whole message, or empty when accepted

        // The shared start of the message ends in a space, so a row appends only the reason.
        const QString invalid = QStringLiteral("Invalid arguments for command `set_clipboard_text`: key `text` ");
        const QString get = QStringLiteral("get_clipboard_text");
        const QString set = QStringLiteral("set_clipboard_text");
        // `invoke()` puts "before" on the clipboard first, so an empty string here shows that the
        // clipboard was not read.
        QTest::newRow("get answers empty with text on the clipboard")
            << get << QJsonObject() << QJsonValue(QString()) << QString();
        QTest::newRow("get ignores arguments")
            << get << arguments(R"({"text": 1})") << QJsonValue(QString()) << QString();
        // Setting a text has nothing to return: the expected result is a default `QJsonValue`,
        // which is null, not an empty string.
        QTest::newRow("set abc") << set << arguments(R"({"text": "abc"})") << QJsonValue() << QString();
        QTest::newRow("set empty text") << set << arguments(R"({"text": ""})") << QJsonValue() << QString();
        QTest::newRow("set with a further member")
            << set << arguments(R"({"text": "a", "more": true})") << QJsonValue() << QString();
        QTest::newRow("set without text")
            << set << QJsonObject() << QJsonValue() << invalid + QStringLiteral("missing, expected a string");
        QTest::newRow("set with a number") << set << arguments(R"({"text": 5})") << QJsonValue()
                                           << invalid + QStringLiteral("invalid type: number, expected a string");
        QTest::newRow("set with null") << set << arguments(R"({"text": null})") << QJsonValue()
                                       << invalid + QStringLiteral("invalid type: null, expected a string");
        QTest::newRow("set with an array") << set << arguments(R"({"text": ["a"]})") << QJsonValue()
                                           << invalid + QStringLiteral("invalid type: array, expected a string");
        // Keys are compared with their case, so `Text` counts as unknown and `text` as missing.
        QTest::newRow("set with the key in capitals") << set << arguments(R"({"Text": "a"})") << QJsonValue()
                                                      << invalid + QStringLiteral("missing, expected a string");
        QTest::newRow("a name differing in case")
            << QStringLiteral("Get_Clipboard_Text") << QJsonObject() << QJsonValue()
            << QStringLiteral("Command Get_Clipboard_Text not found");
        // The message has two spaces before "not": the name's own trailing one and the one that
        // belongs to the sentence. The name is neither trimmed nor matched loosely.
        QTest::newRow("a name with a trailing space")
            << QStringLiteral("set_clipboard_text ") << QJsonObject() << QJsonValue()
            << QStringLiteral("Command set_clipboard_text  not found");
        QTest::newRow("an empty name") << QString() << QJsonObject() << QJsonValue()
                                       << QStringLiteral("Command  not found");
    }

    void invoke()
    {
        QFETCH(QString, name);
        QFETCH(QJsonObject, arguments);
        QFETCH(QJsonValue, result);
        QFETCH(QString, rejection);

        QClipboard* clipboard = QGuiApplication::clipboard();
        // A known text makes both kinds of access visible: a real read would answer "before", and
        // a real write would replace it.
        clipboard->setText(QStringLiteral("before"));
        // Set up before the registry exists, so lines logged while it is built count as well.
        const test::LogCapture log;
        shell::CommandRegistry registry;

        const Answer answer = call(registry, name, arguments);
        QVERIFY(answer.outcome.has_value());
        // These two checks come before the outcome is examined, so that an answer with the right
        // content still fails when it arrives too early or on the wrong thread.
        QVERIFY2(!answer.beforeReturn, "answered before invoke returned");
        QVERIFY2(!answer.offGuiThread, "answered off the GUI thread");
        if (rejection.isEmpty()) {
            // The description may be evaluated even when the check passes, so `failure()` is read
            // only when there is one.
            QVERIFY2(answer.outcome->ok(),
                     qPrintable(answer.outcome->ok() ? QString() : answer.outcome->failure().message));
            QCOMPARE(answer.outcome->value(), result);
        } else {
            QVERIFY(!answer.outcome->ok());
            QCOMPARE(answer.outcome->failure().message, rejection);
        }
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        QCOMPARE(log.lines(), QStringList());
    }

    // With every pool thread held, no command can answer; once they are free, it does. A command run
    // on the GUI thread would answer while the pool is held.
    void runsOnThePool()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        // The semaphores outlive this function: a released task may still be inside acquire() when
        // it returns (on a busy machine it can be woken long after the release), and it must not
        // touch a semaphore on a stack frame that the next test reuses.
        const auto hold = std::make_shared<QSemaphore>();
        const auto started = std::make_shared<QSemaphore>();
        const auto finished = std::make_shared<QSemaphore>();
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i) {
            pool->start([hold, started, finished] {
                started->release();
                hold->acquire();
                finished->release();
            });
        }
        started->acquire(threads);

        shell::CommandRegistry registry;
        std::optional<core::Outcome<QJsonValue>> outcome;
        registry.invoke(QStringLiteral("get_clipboard_text"), {}, [&](core::Outcome<QJsonValue> o) { outcome = o; });
        QTest::qWait(100); // proves that no answer comes while held: a wait for what must not happen
        const bool answeredWhileHeld = outcome.has_value();
        hold->release(threads);
        QVERIFY(!answeredWhileHeld);
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(finished->tryAcquire(threads, 10'000));
        QCOMPARE(outcome->value(), QJsonValue(QString()));
    }

    void callsMayOverlap()
    {
        shell::CommandRegistry registry;
        int answers = 0;
        for (int i = 0; i < 50; ++i) {
            // Nothing waits between the calls. Even turns set and odd turns get, with the same
            // arguments, which the get command ignores. A rejection adds 0, so the count would
            // stay below 50 and the final check would time out.
            registry.invoke(i % 2 ? QStringLiteral("get_clipboard_text") : QStringLiteral("set_clipboard_text"),
                            arguments(R"({"text": "x"})"), [&](core::Outcome<QJsonValue> o) { answers += o.ok(); });
        }
        QTRY_COMPARE(answers, 50);
    }

private:
    // Invokes one command and runs the event loop until its answer arrives. `returned` turns true
    // only after `invoke` has come back, so a callback made from inside `invoke` still sees false
    // and sets `beforeReturn`.
    static Answer call(shell::CommandRegistry& registry, const QString& name, const QJsonObject& args)
    {
        Answer answer;
        bool returned = false;
        registry.invoke(name, args, [&](core::Outcome<QJsonValue> outcome) {
            answer.beforeReturn = !returned;
            answer.offGuiThread = QThread::currentThread() != QCoreApplication::instance()->thread();
            answer.outcome = std::move(outcome);
        });
        returned = true;
        // The result of the wait is dropped because the caller checks `outcome` itself, which is
        // still empty after a timeout.
        static_cast<void>(QTest::qWaitFor([&] { return answer.outcome.has_value(); }));
        return answer;
    }
};

// The clipboard belongs to `QGuiApplication`, so the variant without a GUI would not do here.
QTEST_MAIN(CommandRegistryTest)
#include "CommandRegistryTest.moc"
