// The X11 clipboard connection against a real X server (run under Xvfb by with-xvfb.sh) and real
// clipboard programs (xclip, xsel) on the other side.

#include "shell/platform/clipboard/x11/X11Clipboard.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

using namespace corvane;
using shell::ClipboardText;
using shell::X11Clipboard;

namespace {

constexpr qsizetype LIMIT = 200 * 1024;
constexpr int WAIT_MS = 10000; // generous: the machine may be busy

std::unique_ptr<X11Clipboard> connectOrFail()
{
    QString whyNot;
    auto clipboard = X11Clipboard::connect(&whyNot);
    if (!clipboard)
        qFatal("no X11 clipboard connection: %s", qPrintable(whyNot));
    return clipboard;
}

core::Outcome<ClipboardText> readNow(X11Clipboard& clipboard, qsizetype limit = LIMIT)
{
    std::optional<core::Outcome<ClipboardText>> read;
    clipboard.readClipboardText(limit, [&](core::Outcome<ClipboardText> outcome) { read = std::move(outcome); });
    if (!QTest::qWaitFor([&] { return read.has_value(); }, WAIT_MS))
        qFatal("a read never completed");
    return *read;
}

core::Outcome<void> writeNow(X11Clipboard& clipboard, const QString& text)
{
    std::optional<core::Outcome<void>> written;
    clipboard.writeClipboardText(text, [&](core::Outcome<void> outcome) { written = std::move(outcome); });
    if (!QTest::qWaitFor([&] { return written.has_value(); }, WAIT_MS))
        qFatal("a write never completed");
    return *written;
}

// Another program's copy: a foreground clipboard program that serves `bytes` until another owner
// takes over, started once `watcher` has seen the selection change hands.
struct Copy
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    Copy(QTemporaryDir& dir, const QString& program, const QStringList& arguments, const QByteArray& bytes,
         const X11Clipboard& watcher)
    {
        const QString file = dir.filePath(QStringLiteral("copy-%1").arg(++s_count));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file));
        out.close();
        const std::optional<quint64> before = watcher.changeCount();
        process->setStandardInputFile(file);
        process->start(program, arguments);
        if (!process->waitForStarted(WAIT_MS)
            || !QTest::qWaitFor([&] { return watcher.changeCount() != before; }, WAIT_MS))
            qFatal("%s never took the clipboard", qPrintable(program));
    }

    void signal(int number) { ::kill(static_cast<pid_t>(process->processId()), number); }

    static inline int s_count = 0;
};

QByteArray pasteWithXclip(const QString& target = QStringLiteral("UTF8_STRING"))
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"), QStringLiteral("-t"),
                  target });
    if (!xclip.waitForFinished(WAIT_MS))
        qFatal("xclip -o never finished");
    return xclip.readAllStandardOutput();
}

// A clipboard manager as the ICCCM convention has it, on an X connection and a thread of its own: it
// owns CLIPBOARD_MANAGER; asked to convert that to SAVE_TARGETS, it fetches the clipboard's
// UTF8_STRING from its owner, takes the clipboard and serves the text itself, then answers the
// request. `answers` false: it owns the name and never answers.
class FakeClipboardManager
{
public:
    explicit FakeClipboardManager(bool answers)
        : m_answers(answers)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        m_manager = atom("CLIPBOARD_MANAGER");
        m_saveTargets = atom("SAVE_TARGETS");
        m_clipboard = atom("CLIPBOARD");
        m_utf8 = atom("UTF8_STRING");
        m_targets = atom("TARGETS");
        m_property = atom("FAKE_MANAGER_TEXT");
        // The manager before anyone asks who it is: asked back until the server says so (on a busy
        // machine a first request has been seen to leave the selection without an owner).
        for (int attempt = 0; attempt < 200 && !isManager(); ++attempt) {
            xcb_set_selection_owner(m_connection, m_window, m_manager, XCB_CURRENT_TIME);
            if (!isManager())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_thread = std::thread([this] { run(); });
    }

    ~FakeClipboardManager()
    {
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }

    bool isManager()
    {
        xcb_get_selection_owner_reply_t* reply
            = xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_manager), nullptr);
        const bool owner = reply && reply->owner == m_window;
        std::free(reply);
        return owner;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    void notify(const xcb_selection_request_event_t& request, bool done)
    {
        xcb_selection_notify_event_t event {};
        event.response_type = XCB_SELECTION_NOTIFY;
        event.time = request.time;
        event.requestor = request.requestor;
        event.selection = request.selection;
        event.target = request.target;
        event.property = done ? request.property : xcb_atom_t(XCB_ATOM_NONE);
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char*>(&event));
        xcb_flush(m_connection);
    }

    void run()
    {
        xcb_selection_request_event_t saving {};
        bool isSaving = false;
        while (!m_stop) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                const auto& request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (request.selection == m_manager && request.target == m_saveTargets) {
                    if (m_answers) {
                        saving = request;
                        isSaving = true;
                        xcb_convert_selection(m_connection, m_window, m_clipboard, m_utf8, m_property,
                                              XCB_CURRENT_TIME);
                        xcb_flush(m_connection);
                    }
                } else if (request.selection == m_clipboard) {
                    // Serving the saved text, as the clipboard's owner now.
                    if (request.target == m_targets) {
                        const xcb_atom_t offered[] = { m_targets, m_utf8 };
                        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                            XCB_ATOM_ATOM, 32, 2, offered);
                    } else {
                        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                            m_utf8, 8, uint32_t(m_saved.size()), m_saved.constData());
                    }
                    notify(request, true);
                }
            } else if (type == XCB_SELECTION_NOTIFY && isSaving) {
                const auto& answer = *reinterpret_cast<xcb_selection_notify_event_t*>(event);
                if (answer.selection == m_clipboard && answer.property != XCB_ATOM_NONE) {
                    xcb_get_property_reply_t* reply = xcb_get_property_reply(
                        m_connection,
                        xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                        nullptr);
                    if (reply)
                        m_saved = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                             xcb_get_property_value_length(reply));
                    std::free(reply);
                    xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
                }
                notify(saving, answer.property != XCB_ATOM_NONE);
                isSaving = false;
            }
            std::free(event);
        }
    }

    bool m_answers;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_manager = XCB_ATOM_NONE, m_saveTargets = XCB_ATOM_NONE, m_clipboard = XCB_ATOM_NONE,
               m_utf8 = XCB_ATOM_NONE, m_targets = XCB_ATOM_NONE, m_property = XCB_ATOM_NONE;
    QByteArray m_saved; // the manager thread's only
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

const QStringList XCLIP_IN
    = { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-quiet"), QStringLiteral("-i") };
const QStringList XSEL_IN = { QStringLiteral("--clipboard"), QStringLiteral("--input"), QStringLiteral("--nodetach") };

} // namespace

class X11ClipboardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readsWhatAnotherProgramCopied_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tooLarge");
        const QString key = QStringLiteral("deploy with AKIAIOSFODNN7EXAMPLE today");
        QTest::newRow("a short text") << QStringLiteral("xclip") << key << false;
        QTest::newRow("characters outside the BMP")
            << QStringLiteral("xclip") << QStringLiteral("\U0001F511 key \u00e9") << false;
        QTest::newRow("the empty text is a value") << QStringLiteral("xclip") << QString() << false;
        // xsel sends texts over its request size (about 256 KB) through INCR: 409600 bytes here.
        QTest::newRow("204800 units through INCR") << QStringLiteral("xsel") << QString(LIMIT, u'\u00e9') << false;
        QTest::newRow("204801 units") << QStringLiteral("xclip") << QString(LIMIT + 1, u'x') << true;
        // xclip sends texts over about 1 MB through INCR; the read stops early.
        QTest::newRow("3 MB through INCR") << QStringLiteral("xclip") << QString(3 * 1024 * 1024, u'y') << true;
    }

    void readsWhatAnotherProgramCopied()
    {
        QFETCH(QString, program);
        QFETCH(QString, text);
        QFETCH(bool, tooLarge);
        auto clipboard = connectOrFail();
        Copy copy(m_dir, program, program == u"xsel" ? XSEL_IN : XCLIP_IN, text.toUtf8(), *clipboard);
        const auto read = readNow(*clipboard);
        QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.failure().message));
        QCOMPARE(read.value().tooLarge, tooLarge);
        QCOMPARE(read.value().text, tooLarge ? text.left(LIMIT + 1) : text);
        QCOMPARE(read.value().changeCount, clipboard->changeCount());
    }

    // Another program's copy is announced on this thread, once for the copy however many events
    // it took, and with the counter already moved; our reads announce nothing.
    void anotherProgramsCopyIsAnnounced()
    {
        auto clipboard = connectOrFail();
        int announced = 0;
        std::optional<quint64> countAtAnnouncement;
        QThread* thread = nullptr;
        auto watch = clipboard->watchChanges([&] {
            ++announced;
            countAtAnnouncement = clipboard->changeCount();
            thread = QThread::currentThread();
        });
        const std::optional<quint64> before = clipboard->changeCount();
        Copy copy(m_dir, QStringLiteral("xclip"), XCLIP_IN, "announced", *clipboard);
        QTRY_COMPARE(announced, 1);
        QVERIFY(countAtAnnouncement > before);
        QCOMPARE(thread, QThread::currentThread());
        QVERIFY(readNow(*clipboard).ok());
        QTest::qWait(300);
        QCOMPARE(announced, 1);
        Copy second(m_dir, QStringLiteral("xsel"), XSEL_IN, "again", *clipboard);
        QTRY_COMPARE(announced, 2);
        watch.reset();
    }

    // At quit the text we own goes to the clipboard manager, which serves it once we are gone;
    // without a manager, with nothing owned, or with a manager that never answers, the hand-over
    // says so and returns (the last within its timeout).
    void handOverToTheClipboardManager_data()
    {
        QTest::addColumn<QString>("manager"); // "answers", "silent" or "none"
        QTest::addColumn<bool>("owned");
        QTest::addColumn<int>("outcome");
        QTest::newRow("a manager takes our text")
            << QStringLiteral("answers") << true << int(X11Clipboard::HandOver::Done);
        QTest::newRow("no manager runs") << QStringLiteral("none") << true << int(X11Clipboard::HandOver::NoManager);
        QTest::newRow("another program's copy is not ours to hand over")
            << QStringLiteral("answers") << false << int(X11Clipboard::HandOver::NothingOwned);
        QTest::newRow("a manager that never answers")
            << QStringLiteral("silent") << true << int(X11Clipboard::HandOver::TimedOut);
    }

    void handOverToTheClipboardManager()
    {
        QFETCH(QString, manager);
        QFETCH(bool, owned);
        QFETCH(int, outcome);
        std::optional<FakeClipboardManager> running;
        if (manager != u"none") {
            running.emplace(manager == u"answers");
            QVERIFY2(running->isManager(), "the fake manager owns CLIPBOARD_MANAGER");
        }
        auto clipboard = connectOrFail();
        const QString text = QStringLiteral("deploy with [REDACTED_AWS_KEY] today \u00e9");
        QVERIFY(writeNow(*clipboard, text).ok());
        std::optional<Copy> other;
        if (!owned)
            other.emplace(m_dir, QStringLiteral("xclip"), XCLIP_IN, "theirs", *clipboard);
        QCOMPARE(int(clipboard->handOverToManager()), outcome);
        clipboard.reset();
        if (outcome == int(X11Clipboard::HandOver::Done))
            QCOMPARE(QString::fromUtf8(pasteWithXclip()), text); // served by the manager now
        if (!owned)
            QCOMPARE(pasteWithXclip(), QByteArray("theirs"));
        running.reset();
    }

    void noTextIsAFailure_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("nothing") << QStringList { QStringLiteral("xsel"), QStringLiteral("--clipboard"),
                                                  QStringLiteral("--clear") };
        QTest::newRow("an image") << QStringList { QStringLiteral("xclip"),     QStringLiteral("-selection"),
                                                   QStringLiteral("clipboard"), QStringLiteral("-quiet"),
                                                   QStringLiteral("-t"),        QStringLiteral("image/png"),
                                                   QStringLiteral("-i") };
    }

    void noTextIsAFailure()
    {
        QFETCH(QStringList, command);
        auto clipboard = connectOrFail();
        {
            Copy text(m_dir, QStringLiteral("xclip"), XCLIP_IN, "text first", *clipboard);
            const QString program = command.takeFirst();
            Copy other(m_dir, program, command, QByteArray("\x89PNG\r\n", 6), *clipboard);
            const auto read = readNow(*clipboard);
            QVERIFY(!read.ok());
            QCOMPARE(read.failure().message, shell::noTextMessage());
        }
    }

    // A stopped owner: the read fails after about a second, and the next owner's text is read.
    void anOwnerThatNeverAnswersTimesOut()
    {
        auto clipboard = connectOrFail();
        Copy stuck(m_dir, QStringLiteral("xclip"), XCLIP_IN, "never delivered", *clipboard);
        stuck.signal(SIGSTOP);
        const auto timedOut = readNow(*clipboard);
        QVERIFY(!timedOut.ok());
        QCOMPARE(timedOut.failure().message, shell::readTimedOutMessage());

        Copy next(m_dir, QStringLiteral("xclip"), XCLIP_IN, "the next copy", *clipboard);
        const auto read = readNow(*clipboard);
        QVERIFY(read.ok());
        QCOMPARE(read.value().text, QStringLiteral("the next copy"));
        stuck.signal(SIGCONT); // its late answer to the read that timed out must not disturb the next one
        const auto again = readNow(*clipboard);
        QVERIFY(again.ok());
        QCOMPARE(again.value().text, QStringLiteral("the next copy"));
    }

    void ourTextIsServedToOtherPrograms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("deploy with [REDACTED_AWS_KEY] today");
        QTest::newRow("non-ASCII") << QStringLiteral("cl\u00e9 \U0001F511 \u20ac");
        QTest::newRow("200 KB through INCR") << QString(LIMIT, u'z');
        QTest::newRow("204800 units, 600 KB through INCR") << QString(LIMIT, u'\u20ac');
    }

    void ourTextIsServedToOtherPrograms()
    {
        QFETCH(QString, text);
        auto writer = connectOrFail();
        const auto written = writeNow(*writer, text);
        QVERIFY(written.ok());
        QCOMPARE(pasteWithXclip(), text.toUtf8());
        const QByteArray targets = pasteWithXclip(QStringLiteral("TARGETS"));
        QVERIFY2(targets.contains("UTF8_STRING") && targets.contains("STRING"), targets.constData());

        // Another connection of ours reads it whole, through INCR on both sides when it is large.
        auto reader = connectOrFail();
        const auto read = readNow(*reader);
        QVERIFY(read.ok());
        QVERIFY(!read.value().tooLarge);
        QCOMPARE(read.value().text, text);
    }

    // A requestor that asks for a large text and never takes a chunk holds nobody else up.
    void aRequestorThatStallsDuringIncrHoldsUpNoOne()
    {
        auto writer = connectOrFail();
        const QString text(LIMIT, u'w');
        QVERIFY(writeNow(*writer, text).ok());

        xcb_connection_t* stalled = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(stalled));
        const xcb_window_t window = xcb_generate_id(stalled);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(stalled)).data;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(stalled, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        const auto atom = [stalled](const char* name) {
            std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
                xcb_intern_atom_reply(stalled, xcb_intern_atom(stalled, 0, static_cast<uint16_t>(strlen(name)), name),
                                      nullptr),
                &std::free);
            return reply->atom;
        };
        xcb_convert_selection(stalled, window, atom("CLIPBOARD"), atom("UTF8_STRING"), atom("STALLED"),
                              XCB_CURRENT_TIME);
        xcb_flush(stalled);
        // It never reads its events nor deletes the property: the INCR transfer to it stays open.

        QCOMPARE(pasteWithXclip(), text.toUtf8());
        auto reader = connectOrFail();
        const auto read = readNow(*reader);
        QVERIFY(read.ok());
        QCOMPARE(read.value().text, text);
        xcb_disconnect(stalled);
    }

    void anotherProgramTakingTheClipboardEndsOurs()
    {
        auto clipboard = connectOrFail();
        QVERIFY(writeNow(*clipboard, QStringLiteral("ours")).ok());
        Copy theirs(m_dir, QStringLiteral("xclip"), XCLIP_IN, "theirs", *clipboard);
        const auto read = readNow(*clipboard);
        QVERIFY(read.ok());
        QCOMPARE(read.value().text, QStringLiteral("theirs"));
        QCOMPARE(pasteWithXclip(), QByteArray("theirs"));
    }

    // The connection's thread reports on the GUI thread, after the call has returned.
    void completionsArriveLaterOnTheCallingThread()
    {
        auto clipboard = connectOrFail();
        Copy copy(m_dir, QStringLiteral("xclip"), XCLIP_IN, "later", *clipboard);
        bool returned = false;
        std::optional<bool> onCallingThread;
        clipboard->readClipboardText(LIMIT, [&](core::Outcome<ClipboardText>) {
            onCallingThread = returned && QThread::currentThread() == thread();
        });
        returned = true;
        QTRY_VERIFY_WITH_TIMEOUT(onCallingThread.has_value(), WAIT_MS);
        QVERIFY(*onCallingThread);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(X11ClipboardTest)
#include "X11ClipboardTest.moc"
