// WaylandClipboard against a real compositor, with wl-copy and wl-paste as the other programs.
// run-wayland-clipboard-tests.sh starts a headless sway and runs this inside it; without a Wayland
// display every case is skipped.

#include "shell/platform/clipboard/wayland/WaylandClipboard.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>
#include <optional>
#include <vector>

#include <csignal>

using namespace corvane;
using shell::ClipboardText;
using shell::WaylandClipboard;

namespace {

constexpr qsizetype LIMIT = 200 * 1024;
// Generous: the machine may be busy with other tests.
constexpr int WAIT_MS = 10'000;

// `units` UTF-16 code units of text that mixes one-, two-, three- and four-byte UTF-8 sequences, so
// pipe chunks end inside characters.
QString mixedText(qsizetype units)
{
    const QString pattern = QStringLiteral("key=AKIA \u00e9t\u00e9 \u20ac42 \U0001F511 ");
    QString text;
    text.reserve(units + pattern.size());
    while (text.size() < units)
        text += pattern;
    text.truncate(units);
    if (text.back().isHighSurrogate())
        text.back() = QLatin1Char('x');
    return text;
}

// A completion's outcome, caught for the test.
template <typename T> struct Caught
{
    std::optional<core::Outcome<T>> outcome;
    core::Completion<T> completion()
    {
        return [this](core::Outcome<T> result) { outcome.emplace(std::move(result)); };
    }
};

// A wl-copy that serves `text` in the foreground until it is replaced or stopped.
class Copier
{
public:
    explicit Copier(const QString& text)
    {
        m_process.start(QStringLiteral("wl-copy"), { QStringLiteral("--foreground") });
        m_process.write(text.toUtf8());
        m_process.closeWriteChannel();
    }
    ~Copier()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
            m_process.kill();
            m_process.waitForFinished(WAIT_MS);
        }
    }
    void signal(int number) { ::kill(static_cast<pid_t>(m_process.processId()), number); }

private:
    QProcess m_process;
};

} // namespace

class WaylandClipboardTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WaylandClipboard> m_clipboard;
    // Every wl-copy started, ended only at the end: a replaced one ends by itself, while one killed
    // as its copy still stands would empty the clipboard at a moment the next case cannot foresee.
    std::vector<std::unique_ptr<Copier>> m_copiers;

    // Copies `text` with wl-copy and waits until the selection event has arrived.
    Copier& copy(const QString& text)
    {
        const std::optional<quint64> before = m_clipboard->changeCount();
        m_copiers.push_back(std::make_unique<Copier>(text));
        [&] { QTRY_VERIFY_WITH_TIMEOUT(m_clipboard->changeCount() != before, WAIT_MS); }();
        return *m_copiers.back();
    }

    core::Outcome<ClipboardText> read(qsizetype limit = LIMIT)
    {
        Caught<ClipboardText> caught;
        m_clipboard->readClipboardText(limit, caught.completion());
        // The completion comes on a later turn of the event loop, never within the call.
        [&] { QVERIFY(!caught.outcome); }();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(caught.outcome.has_value(), WAIT_MS); }();
        return caught.outcome.value_or(core::Failure::error(QStringLiteral("no completion")));
    }

    QByteArray paste()
    {
        QProcess wlPaste;
        wlPaste.start(QStringLiteral("wl-paste"), { QStringLiteral("--no-newline") });
        wlPaste.waitForFinished(WAIT_MS);
        return wlPaste.readAllStandardOutput();
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            QSKIP("no Wayland display: run-wayland-clipboard-tests.sh runs these under a headless sway");
        QString whyNot;
        m_clipboard = WaylandClipboard::connect(&whyNot);
        QVERIFY2(m_clipboard, qPrintable(whyNot));
        qInfo("protocol: %s", qPrintable(m_clipboard->protocolName()));
    }

    void connectFailsClearlyWithoutADisplay()
    {
        const QByteArray display = qgetenv("WAYLAND_DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        QString whyNot;
        const bool connected = WaylandClipboard::connect(&whyNot) != nullptr;
        qputenv("WAYLAND_DISPLAY", display);
        QVERIFY(!connected);
        QVERIFY2(whyNot.contains(QStringLiteral("WAYLAND_DISPLAY")), qPrintable(whyNot));
    }

    void readsWhatAnotherProgramCopied_data()
    {
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("a short text") << QStringLiteral("deploy with AKIAIOSFODNN7EXAMPLE today")
                                      << QStringLiteral("deploy with AKIAIOSFODNN7EXAMPLE today") << false;
        QTest::newRow("accents, symbols and a character outside the BMP")
            << QStringLiteral("caf\u00e9 \u20ac \U0001F511") << QStringLiteral("caf\u00e9 \u20ac \U0001F511") << false;
        QTest::newRow("204800 units arrive whole") << mixedText(LIMIT) << mixedText(LIMIT) << false;
        QTest::newRow("a text over the limit is cut past it and flagged")
            << mixedText(3 * LIMIT) << mixedText(3 * LIMIT).left(LIMIT + 1) << true;
    }

    void readsWhatAnotherProgramCopied()
    {
        QFETCH(QString, copied);
        QFETCH(QString, expected);
        QFETCH(bool, tooLarge);
        copy(copied);
        const std::optional<quint64> count = m_clipboard->changeCount();
        const core::Outcome<ClipboardText> result = read();
        QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.failure().message));
        QCOMPARE(result.value().tooLarge, tooLarge);
        QCOMPARE(result.value().text.size(), expected.size());
        QVERIFY(result.value().text == expected);
        QCOMPARE(result.value().changeCount, count);
    }

    void changeCountMovesOnACopyOnly()
    {
        copy(QStringLiteral("first"));
        const std::optional<quint64> count = m_clipboard->changeCount();
        QVERIFY(read().ok());
        QVERIFY(read().ok());
        QTest::qWait(500);
        QCOMPARE(m_clipboard->changeCount(), count);
        copy(QStringLiteral("second"));
        QVERIFY(m_clipboard->changeCount() > count);
    }

    // A copy is announced on this thread with the counter already moved; reads announce nothing.
    void aCopyIsAnnounced()
    {
        int announced = 0;
        std::optional<quint64> countAtAnnouncement;
        QThread* thread = nullptr;
        auto watch = m_clipboard->watchChanges([&] {
            ++announced;
            countAtAnnouncement = m_clipboard->changeCount();
            thread = QThread::currentThread();
        });
        const std::optional<quint64> before = m_clipboard->changeCount();
        copy(QStringLiteral("announced"));
        QTRY_VERIFY_WITH_TIMEOUT(announced >= 1, WAIT_MS);
        QVERIFY(countAtAnnouncement > before);
        QCOMPARE(thread, QThread::currentThread());
        const int afterCopy = announced;
        QVERIFY(read().ok());
        QTest::qWait(300);
        QCOMPARE(announced, afterCopy);
        watch.reset();
    }

    void anEmptyClipboardHoldsNoText()
    {
        copy(QStringLiteral("about to be cleared"));
        const std::optional<quint64> before = m_clipboard->changeCount();
        QProcess::execute(QStringLiteral("wl-copy"), { QStringLiteral("--clear") });
        QTRY_VERIFY_WITH_TIMEOUT(m_clipboard->changeCount() != before, WAIT_MS);
        const core::Outcome<ClipboardText> result = read();
        QVERIFY(!result.ok());
        QCOMPARE(result.failure().message, shell::noTextMessage());
    }

    void anOwnerThatNeverAnswersTimesOutAndTheNextCopyIsRead()
    {
        copy(QStringLiteral("never delivered")).signal(SIGSTOP);
        const core::Outcome<ClipboardText> timedOut = read();
        QVERIFY(!timedOut.ok());
        QCOMPARE(timedOut.failure().message, shell::readTimedOutMessage());

        // A read still waiting on the stopped owner when the backend goes: its completion is dropped.
        {
            QString whyNot;
            auto shortLived = WaylandClipboard::connect(&whyNot);
            QVERIFY2(shortLived, qPrintable(whyNot));
            Caught<ClipboardText> caught;
            shortLived->readClipboardText(LIMIT, caught.completion());
            QTest::qWait(100);
            shortLived.reset();
            QTest::qWait(1500);
            QVERIFY(!caught.outcome);
        }

        copy(QStringLiteral("the next copy"));
        const core::Outcome<ClipboardText> result = read();
        QVERIFY(result.ok());
        QCOMPARE(result.value().text, QStringLiteral("the next copy"));
    }

    void ourTextIsPastedByteForByte_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a redacted text") << QStringLiteral("deploy with [REDACTED_AWS_KEY] today");
        QTest::newRow("accents and a character outside the BMP") << QStringLiteral("na\u00efve \U0001F511 \u20ac");
        QTest::newRow("200 KB") << mixedText(LIMIT);
    }

    void ourTextIsPastedByteForByte()
    {
        QFETCH(QString, text);
        const std::optional<quint64> before = m_clipboard->changeCount();
        Caught<void> written;
        m_clipboard->writeClipboardText(text, written.completion());
        QTRY_VERIFY_WITH_TIMEOUT(written.outcome.has_value(), WAIT_MS);
        QVERIFY(written.outcome->ok());
        QVERIFY(paste() == text.toUtf8());
        QVERIFY(paste() == text.toUtf8()); // served to every reader, not once
        // Our own selection is a selection like any other.
        QTRY_VERIFY_WITH_TIMEOUT(m_clipboard->changeCount() != before, WAIT_MS);
        const core::Outcome<ClipboardText> own = read();
        QVERIFY(own.ok());
        QVERIFY(own.value().text == text);
    }

    void aReaderThatStopsReadingBlocksNothing()
    {
        const QString text = mixedText(LIMIT);
        Caught<void> written;
        m_clipboard->writeClipboardText(text, written.completion());
        QTRY_VERIFY_WITH_TIMEOUT(written.outcome.has_value(), WAIT_MS);
        // wl-paste writes into a pipe nobody reads: once that pipe is full it stops reading ours.
        QProcess stalledPaste;
        QProcess nonReader;
        stalledPaste.setStandardOutputProcess(&nonReader);
        nonReader.start(QStringLiteral("sleep"), { QStringLiteral("60") });
        stalledPaste.start(QStringLiteral("wl-paste"));
        QTest::qWait(500);
        QVERIFY(paste() == text.toUtf8());
        const core::Outcome<ClipboardText> own = read();
        QVERIFY(own.ok());
        QVERIFY(own.value().text == text);
        stalledPaste.kill();
        nonReader.kill();
        stalledPaste.waitForFinished(WAIT_MS);
        nonReader.waitForFinished(WAIT_MS);
    }

    void anotherProgramsCopyReplacesOurs()
    {
        Caught<void> written;
        m_clipboard->writeClipboardText(QStringLiteral("ours"), written.completion());
        QTRY_VERIFY_WITH_TIMEOUT(written.outcome.has_value(), WAIT_MS);
        copy(QStringLiteral("theirs"));
        QCOMPARE(paste(), QByteArray("theirs"));
        const core::Outcome<ClipboardText> result = read();
        QVERIFY(result.ok());
        QCOMPARE(result.value().text, QStringLiteral("theirs"));
    }

    // Last: it ends the compositor the runner started (whose PID it passes in).
    void aLostCompositorFailsEveryOperation()
    {
        const qint64 compositor = qEnvironmentVariableIntValue("CORVANE_TEST_COMPOSITOR_PID");
        if (compositor <= 0)
            QSKIP("the runner passes no compositor to end");
        Caught<ClipboardText> pending;
        copy(QStringLiteral("owner that will not answer")).signal(SIGSTOP);
        m_clipboard->readClipboardText(LIMIT, pending.completion());
        ::kill(static_cast<pid_t>(compositor), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(pending.outcome.has_value(), WAIT_MS);
        QVERIFY(!pending.outcome->ok());

        const core::Outcome<ClipboardText> read = this->read();
        QVERIFY(!read.ok());
        QVERIFY2(read.failure().message.contains(QStringLiteral("connection was lost")),
                 qPrintable(read.failure().message));
        Caught<void> written;
        m_clipboard->writeClipboardText(QStringLiteral("nowhere to go"), written.completion());
        QTRY_VERIFY_WITH_TIMEOUT(written.outcome.has_value(), WAIT_MS);
        QVERIFY(!written.outcome->ok());
    }

    void cleanupTestCase()
    {
        m_copiers.clear();
        m_clipboard.reset();
    }
};

QTEST_GUILESS_MAIN(WaylandClipboardTest)
#include "WaylandClipboardTest.moc"
