/*
 * Follows and sets the Wayland selection over a display connection of its own, using whichever of
 * two data-control protocols the compositor offers. `connect` lists the globals, builds the worker
 * for the protocol found, waits for the first selection event and only then starts the thread.
 * From there each turn of `serve` dispatches protocol events, which update the offered types or
 * ask for our text, and moves bytes through pipes for one read and several sends. The protocol
 * objects, pipes and lists belong to the worker thread while it runs, so it must be stopped before
 * they are destroyed.
 */
#include "shell/platform/clipboard/wayland/WaylandClipboard.h"

#include "shell/platform/clipboard/ClipboardWorker.h"

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QByteArray>

#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace corvane::shell {

namespace {

using SteadyClock = std::chrono::steady_clock;

// An owner that has not delivered its whole text by then fails the read.
constexpr auto READ_TIMEOUT = std::chrono::milliseconds(1000);
// A reader of our text that takes nothing for this long is dropped, so it holds no descriptor
// forever.
constexpr auto STALLED_SEND_TIMEOUT = std::chrono::seconds(10);
// Size of the read buffer and the most that one write hands to a pipe.
constexpr qsizetype PIPE_CHUNK = 64 * 1024;

// The text types, best first; all three carry UTF-8 in practice. Our own source offers the same.
constexpr std::array<const char*, 3> TEXT_TYPES = { "text/plain;charset=utf-8", "UTF8_STRING", "text/plain" };

// Reads errno, so it has to be called before anything else can change it. The result looks like
// "cannot make a pipe: <system's reason>".
QString systemError(const char* what)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Resets the variable to -1, so a second call on it does nothing and a reused descriptor number is
// never closed by mistake.
void closeDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The length of the longest prefix of `bytes` that ends with a whole UTF-8 sequence, so a chunk cut
// inside a character is decoded only once the rest of it has arrived. Bytes that can never become
// a whole sequence count as whole: the decoder replaces them.
qsizetype wholeSequencesLength(const QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    // Looks back at most 4 bytes, the longest UTF-8 sequence. For 61 E2 82 it skips 82, finds the
    // lead byte E2 at back = 2, which needs 3 bytes, and returns 1: only the 61 is whole. Once AC
    // follows, back = 3 satisfies the need and all 4 bytes count.
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: the lead byte is further back
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? size - back : size;
    }
    // Reached for empty input, and for a tail of continuation bytes without a lead byte, which
    // more input cannot repair.
    return size;
}

// UTF-8 from a pipe, decoded as it arrives, kept only up to `limit` + 1 UTF-16 code units.
class TextCollector
{
public:
    explicit TextCollector(qsizetype limit)
        : m_limit(std::max<qsizetype>(limit, 0))
    {
    }

    // False once the text is past the limit: the rest need not be read.
    bool append(const char* bytes, qsizetype size)
    {
        m_undecoded.append(bytes, size);
        // The incomplete tail, at most 3 bytes, stays in m_undecoded and is joined with the next
        // chunk.
        const qsizetype whole = wholeSequencesLength(m_undecoded);
        m_text.append(QString::fromUtf8(m_undecoded.constData(), whole));
        m_undecoded.remove(0, whole);
        return !pastLimit();
    }

    // The text read so far; `complete` when the owner closed the pipe.
    ClipboardText finish(bool complete)
    {
        // At the end of the pipe nothing more can complete the tail, so it is decoded as it is.
        // When the read stopped early the tail is merely cut off and is dropped.
        if (complete)
            m_text.append(QString::fromUtf8(m_undecoded));
        ClipboardText result;
        result.tooLarge = pastLimit();
        // The extra unit shows that the limit was passed: with limit 3, a 10-unit text is returned
        // as 4 units.
        if (result.tooLarge)
            m_text.truncate(m_limit + 1);
        result.text = std::move(m_text);
        return result;
    }

private:
    // A text of exactly m_limit units is not past it, so reading goes on until the pipe ends or
    // one more unit arrives.
    bool pastLimit() const { return m_text.size() > m_limit; }

    qsizetype m_limit;
    QString m_text;
    QByteArray m_undecoded;
};

// The protocol-specific calls, one traits struct per data-control protocol; the two have the same
// requests and events, so one worker template serves both.
#define CORVANE_DATA_CONTROL_TRAITS(Traits, prefix, protocol, global)                                               \
    struct Traits                                                                                                   \
    {                                                                                                               \
        using Manager = prefix##manager_v1;                                                                         \
        using Device = prefix##device_v1;                                                                           \
        using Source = prefix##source_v1;                                                                           \
        using Offer = prefix##offer_v1;                                                                             \
        using DeviceListener = prefix##device_v1_listener;                                                          \
        using SourceListener = prefix##source_v1_listener;                                                          \
        using OfferListener = prefix##offer_v1_listener;                                                            \
        static constexpr const char* NAME = protocol;                                                               \
        static constexpr const char* GLOBAL = global;                                                               \
        static const wl_interface* managerInterface() { return &prefix##manager_v1_interface; }                     \
        static Device* getDevice(Manager* m, wl_seat* seat) { return prefix##manager_v1_get_data_device(m, seat); } \
        static Source* createSource(Manager* m) { return prefix##manager_v1_create_data_source(m); }                \
        static void offerType(Source* s, const char* type) { prefix##source_v1_offer(s, type); }                    \
        static void setSelection(Device* d, Source* s) { prefix##device_v1_set_selection(d, s); }                   \
        static void receive(Offer* o, const char* type, int fd) { prefix##offer_v1_receive(o, type, fd); }          \
        static void* userData(Offer* o) { return prefix##offer_v1_get_user_data(o); }                               \
        static void listen(Device* d, const DeviceListener* l, void* data)                                          \
        {                                                                                                           \
            prefix##device_v1_add_listener(d, l, data);                                                             \
        }                                                                                                           \
        static void listen(Source* s, const SourceListener* l, void* data)                                          \
        {                                                                                                           \
            prefix##source_v1_add_listener(s, l, data);                                                             \
        }                                                                                                           \
        static void listen(Offer* o, const OfferListener* l, void* data)                                            \
        {                                                                                                           \
            prefix##offer_v1_add_listener(o, l, data);                                                              \
        }                                                                                                           \
        static void destroy(Manager* m) { prefix##manager_v1_destroy(m); }                                          \
        static void destroy(Device* d) { prefix##device_v1_destroy(d); }                                            \
        static void destroy(Source* s) { prefix##source_v1_destroy(s); }                                            \
        static void destroy(Offer* o) { prefix##offer_v1_destroy(o); }                                              \
    };

// The prefix is pasted onto the names in the macro, so `ext_data_control_` yields
// `ext_data_control_manager_v1` and so on. The last argument is the interface name that onGlobal
// compares with.
CORVANE_DATA_CONTROL_TRAITS(ExtDataControl, ext_data_control_, "ext-data-control-v1", "ext_data_control_manager_v1")
CORVANE_DATA_CONTROL_TRAITS(WlrDataControl, zwlr_data_control_, "zwlr-data-control-unstable-v1",
                            "zwlr_data_control_manager_v1")
#undef CORVANE_DATA_CONTROL_TRAITS

struct Global
{
    // The registry's numeric name for the global, needed to bind it; 0 stands for "not announced".
    uint32_t name = 0;
    uint32_t version = 0;
    bool found() const { return name != 0; }
};

// The globals this client binds, listed by one registry round trip.
struct Globals
{
    // Passed on to the caller by listGlobals on success; the caller must destroy it before the
    // display is disconnected.
    wl_registry* registry = nullptr;
    Global seat;
    Global ext;
    Global wlr;
};

void onGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version)
{
    auto& globals = *static_cast<Globals*>(data);
    Global* slot = nullptr;
    if (std::strcmp(interface, wl_seat_interface.name) == 0)
        slot = &globals.seat;
    else if (std::strcmp(interface, ExtDataControl::GLOBAL) == 0)
        slot = &globals.ext;
    else if (std::strcmp(interface, WlrDataControl::GLOBAL) == 0)
        slot = &globals.wlr;
    if (slot && !slot->found()) // the first seat is the one a single-seat desktop has
        *slot = Global { name, version };
}

// libwayland aborts when an event arrives for a null listener entry, so the slot has to be filled
// although removals are ignored.
void onGlobalRemoved(void*, wl_registry*, uint32_t) { }

const wl_registry_listener REGISTRY_LISTENER = { onGlobal, onGlobalRemoved };

// A display connection, closed on every early return.
struct DisplayConnection
{
    wl_display* display = nullptr;
    ~DisplayConnection()
    {
        if (display)
            wl_display_disconnect(display);
    }
    // Hands the display to a new owner and leaves null behind, so the destructor no longer
    // disconnects it.
    wl_display* release() { return std::exchange(display, nullptr); }
};

// Connects and lists the globals; empty with the reason when that fails.
std::optional<Globals> listGlobals(DisplayConnection& connection, QString* whyNot)
{
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    // With neither variable set, libwayland would try its default socket name instead of failing,
    // so this case is refused before connecting.
    if (name.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) {
        *whyNot = QStringLiteral("no Wayland display (WAYLAND_DISPLAY is not set)");
        return std::nullopt;
    }
    connection.display = wl_display_connect(nullptr);
    if (!connection.display) {
        *whyNot = systemError(
            qPrintable(QStringLiteral("cannot connect to the Wayland display ") + QString::fromLocal8Bit(name)));
        return std::nullopt;
    }
    Globals globals;
    globals.registry = wl_display_get_registry(connection.display);
    wl_registry_add_listener(globals.registry, &REGISTRY_LISTENER, &globals);
    // The round trip returns once the compositor has handled the registry request, so its globals
    // have all been announced by then and a missing one is really absent.
    if (wl_display_roundtrip(connection.display) < 0)
        *whyNot = QStringLiteral("the Wayland display did not answer");
    else if (!globals.ext.found() && !globals.wlr.found())
        *whyNot = QStringLiteral("the Wayland compositor offers no data-control protocol (%1 or %2)")
                      .arg(QString::fromUtf8(ExtDataControl::NAME), QString::fromUtf8(WlrDataControl::NAME));
    else if (!globals.seat.found())
        *whyNot = QStringLiteral("the Wayland compositor offers no seat");
    else
        return globals;
    // Only the failing branches get here. The registry goes before the caller's DisplayConnection
    // disconnects the display it belongs to.
    wl_registry_destroy(globals.registry);
    return std::nullopt;
}

} // namespace

// The worker: the Wayland side of the loop, the reads and the transfers of our text. The protocol's
// objects live in the DataControlWorker below.
class WaylandClipboard::Worker : public ClipboardWorker
{
public:
    // Takes over the display and the registry; both are released in the destructor, also when the
    // thread was never started.
    Worker(wl_display* display, wl_registry* registry, const char* protocolName)
        : m_protocolName(QString::fromUtf8(protocolName))
        , m_display(display)
        , m_registry(registry)
    {
    }

    ~Worker() override
    {
        // The thread is stopped; what is still queued is dropped without completing.
        closeDescriptor(m_readFd);
        // Closing a descriptor with text left to send ends the transfer early for its reader.
        for (Send& send : m_sends)
            closeDescriptor(send.fd);
        for (const UnconfirmedWrite& write : m_unconfirmedWrites)
            wl_callback_destroy(write.callback);
        if (m_registry)
            wl_registry_destroy(m_registry);
        if (m_seat)
            wl_seat_destroy(m_seat);
        // Last, because the proxies above belong to this display. The derived class has destroyed
        // its own by now, as its destructor runs first.
        wl_display_disconnect(m_display);
    }

    const QString& protocolName() const { return m_protocolName; }
    wl_display* display() const { return m_display; }
    // The text is encoded on the calling thread; the command then shares the bytes without copying
    // them.
    void write(const QString& text, core::Completion<void> done)
    {
        post([this, text = std::make_shared<const QByteArray>(text.toUtf8()), done = std::move(done)]() mutable {
            if (isLost())
                return complete<void>(std::move(done), core::Failure::error(lostReason()));
            // The text is in place before the selection is taken, so a request for it finds the
            // new bytes. Sends already under way hold their own reference to the old ones.
            m_ownText = std::move(text);
            takeSelection();
            confirmOnceSeen(std::move(done));
        });
    }

protected:
    // Worker thread: the subclass reports the selection's offered types (null: nothing selected).
    void selectionChanged(const std::vector<QByteArray>* types)
    {
        // The types are copied because the offer's own list is deleted with the offer. No value
        // means nothing is selected. A read under way is not touched: it goes on from the pipe it
        // already has.
        m_selectionTypes.reset();
        if (types)
            m_selectionTypes = *types;
        ClipboardWorker::selectionChanged();
    }

    // Worker thread: a program asks for our text through `fd`.
    void sendOwnText(int fd)
    {
        // This function owns `fd` from here and closes it when there is nothing to send.
        // Non-blocking mode matters because one slow reader would otherwise stall the whole
        // thread, and a read of our own text would deadlock: this thread both fills and drains
        // that pipe.
        if (!m_ownText || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) < 0) {
            ::close(fd);
            return;
        }
        // Starting the clock now means a reader that never takes a byte is dropped after
        // STALLED_SEND_TIMEOUT as well.
        m_sends.push_back(Send { fd, m_ownText, 0, SteadyClock::now() });
    }

    // Clears only the worker's reference; sends in progress keep the text alive until they end.
    void ownSourceCancelled() { m_ownText.reset(); }
    // Treated like a lost connection, since without the device neither reads nor writes can work.
    void deviceFinished() { connectionLost(QStringLiteral("the compositor ended the clipboard control")); }

    // The subclass's protocol calls.
    virtual void receive(const char* type, int fd) = 0;
    virtual void takeSelection() = 0;

    // Bound by the subclass but destroyed in this class's destructor, after the device made from
    // it.
    wl_seat* m_seat = nullptr;

private:
    struct Send
    {
        int fd = -1;
        std::shared_ptr<const QByteArray> text;
        // Bytes of `text` already taken by the pipe; the next write starts there.
        qsizetype written = 0;
        SteadyClock::time_point lastProgress;
    };

    struct UnconfirmedWrite
    {
        wl_callback* callback = nullptr;
        // Emptied when the write has been failed early; the callback may still arrive afterwards.
        core::Completion<void> done;
    };

    struct ActiveRead
    {
        TextCollector collector;
        SteadyClock::time_point deadline;
    };

    // Completes a write once the compositor has handled every request sent so far (a sync round
    // trip), or with a failure if the connection is lost first.
    void confirmOnceSeen(core::Completion<void> done)
    {
        static const wl_callback_listener listener
            = { [](void* data, wl_callback* callback, uint32_t) { static_cast<Worker*>(data)->writeSeen(callback); } };
        // Requests are handled in order, so the answer to this one proves that the selection
        // request before it was handled. Nothing waits here: `serve` flushes both in the same
        // turn.
        wl_callback* callback = wl_display_sync(m_display);
        wl_callback_add_listener(callback, &listener, this);
        m_unconfirmedWrites.push_back(UnconfirmedWrite { callback, std::move(done) });
    }

    void writeSeen(wl_callback* callback)
    {
        // A sync callback fires once, so its proxy is finished with now, whether or not the write
        // is still waiting.
        wl_callback_destroy(callback);
        const auto write = std::find_if(m_unconfirmedWrites.begin(), m_unconfirmedWrites.end(),
                                        [callback](const UnconfirmedWrite& w) { return w.callback == callback; });
        if (write == m_unconfirmedWrites.end())
            return;
        if (write->done)
            complete<void>(std::move(write->done), {});
        m_unconfirmedWrites.erase(write);
    }

    // A reader that closes its end makes our writes fail with EPIPE instead of ending the program;
    // the signal stays pending on this thread and is taken back after each EPIPE.
    void threadStarted() override
    {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        // The mask applies to the calling thread only, which is why this runs on the worker
        // thread, before its first write.
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    }

    // One turn follows libwayland's fixed sequence: dispatch, flush, prepare to read, poll, then
    // read or cancel. Events read at the end are only queued here; the next turn dispatches them.
    // After a lost connection the display is left out, while the wake-up descriptor and the sends
    // are still served.
    void serve() override
    {
        bool preparedRead = false;
        bool flushPending = false;
        if (!isLost()) {
            if (wl_display_dispatch_pending(m_display) < 0)
                return connectionLost(QStringLiteral("the Wayland connection was lost"));
            // Flushed after dispatching, so requests made by commands and event handlers leave
            // before the thread sleeps.
            if (wl_display_flush(m_display) < 0) {
                if (errno != EAGAIN)
                    return connectionLost(QStringLiteral("the Wayland connection was lost"));
                // The socket is full: waiting for POLLOUT as well wakes the thread when there is
                // room, and the next turn flushes the rest.
                flushPending = true;
            }
            // Fails only when events are already queued: dispatch them on the next turn.
            if (wl_display_prepare_read(m_display) != 0)
                return;
            preparedRead = true;
        }

        // Each slot is the list's size just before its optional entry. With the display, a read
        // and two sends the order is wake-up 0, display 1, read 2, sends 3 and 4. Without a read,
        // readSlot and sendsSlot are both 2.
        std::vector<pollfd> fds;
        fds.push_back(pollfd { wakeFd(), POLLIN, 0 });
        const auto displaySlot = fds.size();
        if (preparedRead)
            fds.push_back(
                pollfd { wl_display_get_fd(m_display), static_cast<short>(POLLIN | (flushPending ? POLLOUT : 0)), 0 });
        const auto readSlot = fds.size();
        if (m_readFd >= 0)
            fds.push_back(pollfd { m_readFd, POLLIN, 0 });
        const auto sendsSlot = fds.size();
        for (const Send& send : m_sends)
            fds.push_back(pollfd { send.fd, POLLOUT, 0 });

        const int ready = ::poll(fds.data(), fds.size(), pollTimeoutMs(nextDeadline()));

        if (preparedRead) {
            // Errors and hang-ups count as readable, since reading is what reports the loss.
            // Readiness for POLLOUT alone leaves nothing to read and takes the other branch.
            if (ready > 0 && (fds[displaySlot].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
                if (wl_display_read_events(m_display) < 0)
                    connectionLost(QStringLiteral("the Wayland connection was lost"));
            } else {
                // A prepared read must be either carried out or cancelled; leaving it open would
                // block a later read of the display.
                wl_display_cancel_read(m_display);
            }
        }
        // On a timeout or an interrupted poll no descriptor is known to be ready, so only the
        // deadlines are checked.
        if (ready <= 0) {
            expireTimeouts();
            return;
        }
        // The sends first: their indices follow the list as it was polled.
        for (std::size_t i = m_sends.size(); i-- > 0;) {
            // Any event counts, not just POLLOUT: a reader that closed its end shows up as an
            // error, and the write then finds that out. Going backwards keeps the remaining
            // indices right when a finished send is erased.
            if (fds[sendsSlot + i].revents != 0)
                continueSend(i);
        }
        // The read may have ended above with the connection, hence the descriptor check; the slots
        // differ only if a read was polled.
        if (m_readFd >= 0 && readSlot < sendsSlot && fds[readSlot].revents != 0)
            continueRead();
        // After the transfers, so bytes moved in this turn count before anything is judged late.
        expireTimeouts();
    }

    std::optional<SteadyClock::time_point> nextDeadline() const
    {
        // Stays empty with no read and no sends, and poll then waits for an event without a time
        // limit.
        std::optional<SteadyClock::time_point> next;
        if (m_read)
            consider(next, m_read->deadline);
        for (const Send& send : m_sends)
            consider(next, send.lastProgress + STALLED_SEND_TIMEOUT);
        return next;
    }

    void expireTimeouts()
    {
        const auto now = SteadyClock::now();
        // Ending this read may begin the next one at once; that one has a fresh deadline, so it is
        // not affected here.
        if (m_read && now >= m_read->deadline)
            endRead(core::Failure::error(readTimedOutMessage()));
        // Backwards, because endSend erases the entry and shifts those after it.
        for (std::size_t i = m_sends.size(); i-- > 0;) {
            if (now >= m_sends[i].lastProgress + STALLED_SEND_TIMEOUT)
                endSend(i);
        }
    }

    void beginRead(const Read& read) override
    {
        // With no usable type the read ends before a pipe exists, and readEnded then finds nothing
        // to release.
        const char* type = chooseTextType();
        if (!type)
            return finishRead(core::Failure::error(noTextMessage()));
        int ends[2];
        // Non-blocking, because continueRead reads until the pipe is empty and must then return to
        // the loop. Close-on-exec keeps a child process from inheriting the write end, which would
        // hold back the end of file.
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) < 0)
            return finishRead(core::Failure::error(systemError("cannot make a pipe")));
        // Our copy of the write end must be closed after this request. While it stayed open the
        // pipe would never report its end, and even a complete text would run into the timeout.
        receive(type, ends[1]);
        ::close(ends[1]); // the compositor has its own copy once the request is flushed
        m_readFd = ends[0];
        // The deadline covers the whole text and is not extended by progress: an owner that
        // trickles bytes for longer than READ_TIMEOUT still fails.
        m_read.emplace(ActiveRead { TextCollector(read.limit), SteadyClock::now() + READ_TIMEOUT });
    }

    void readEnded() override
    {
        // After an early stop this also tells the owner that nobody reads the rest. The fields are
        // cleared here because finishRead may begin the next read straight after.
        closeDescriptor(m_readFd);
        m_read.reset();
    }

    const char* chooseTextType() const
    {
        if (!m_selectionTypes)
            return nullptr;
        // The order of TEXT_TYPES decides, not the order of the offer: for text/html, text/plain
        // and UTF8_STRING the choice is UTF8_STRING.
        for (const char* type : TEXT_TYPES) {
            if (std::find(m_selectionTypes->begin(), m_selectionTypes->end(), QByteArray(type))
                != m_selectionTypes->end())
                return type;
        }
        return nullptr;
    }

    void continueRead()
    {
        char chunk[PIPE_CHUNK];
        for (;;) {
            const ssize_t got = ::read(m_readFd, chunk, sizeof chunk);
            if (got > 0) {
                // Return at once after ending a read: m_read and m_readFd are by then empty or
                // belong to the next read.
                if (!m_read->collector.append(chunk, got))
                    return endRead(std::nullopt); // past the limit: the rest is not needed
                continue;
            }
            // End of file is the only sign that the text is complete; an empty text arrives as an
            // immediate end.
            if (got == 0)
                return endRead(std::nullopt, true /* the owner closed the pipe */);
            if (errno == EINTR)
                continue;
            // EAGAIN means the pipe is empty for now: the read stays open and poll reports the
            // next bytes.
            if (errno != EAGAIN)
                endRead(core::Failure::error(systemError("clipboard read failed")));
            return;
        }
    }

    // Ends the read in progress with `failure`, or with what it collected.
    void endRead(std::optional<core::Failure> failure, bool ownerFinished = false)
    {
        // The collector's result is taken before finishRead runs, because readEnded destroys the
        // collector.
        if (failure)
            finishRead(std::move(*failure));
        else
            finishRead(m_read->collector.finish(ownerFinished));
    }

    void continueSend(std::size_t index)
    {
        Send& send = m_sends[index];
        // An empty text skips the loop, and its reader sees the end of the pipe immediately.
        while (send.written < send.text->size()) {
            // 150,000 bytes go out as at most 65,536, 65,536 and 18,928; a pipe may take less, and
            // `written` then resumes at the right byte.
            const qsizetype chunk = std::min(PIPE_CHUNK, send.text->size() - send.written);
            const ssize_t put = ::write(send.fd, send.text->constData() + send.written, static_cast<size_t>(chunk));
            if (put > 0) {
                send.written += put;
                // Only bytes actually taken move the clock, so a long transfer survives as long as
                // its reader keeps reading.
                send.lastProgress = SteadyClock::now();
                continue;
            }
            if (put < 0 && errno == EINTR)
                continue;
            // The pipe is full: the send stays in the list until poll reports room again.
            if (put < 0 && errno == EAGAIN)
                return;
            if (put < 0 && errno == EPIPE)
                takeBackPipeSignal();
            break; // the reader went away
        }
        // Reached when everything is written and when the reader is gone. `send` refers to the
        // erased element afterwards and must not be used.
        endSend(index);
    }

    void endSend(std::size_t index)
    {
        // Closing the descriptor is what tells the reader that the text is complete.
        closeDescriptor(m_sends[index].fd);
        m_sends.erase(m_sends.begin() + static_cast<std::ptrdiff_t>(index));
    }

    static void takeBackPipeSignal()
    {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        const timespec now = { 0, 0 };
        // The zero timeout makes each call return at once, so the loop ends when no SIGPIPE is
        // pending. This works only while the signal is blocked on this thread, as threadStarted
        // arranges.
        while (sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) { }
    }

    void onConnectionLost() override
    {
        // The offer can no longer be asked for its content. Sends go on, as their pipes do not
        // depend on the display.
        m_selectionTypes.reset();
        // Their callbacks stay until the end, and complete nothing more if they still come.
        for (UnconfirmedWrite& write : m_unconfirmedWrites)
            complete<void>(std::exchange(write.done, nullptr), core::Failure::error(lostReason()));
    }

    const QString m_protocolName;
    wl_display* const m_display;
    // Taken over from listGlobals; released just before the display.
    wl_registry* m_registry;

    // Worker thread only, from here on.
    std::optional<std::vector<QByteArray>> m_selectionTypes;
    // Has a value exactly while a pipe is being read, together with an m_readFd of 0 or more.
    std::optional<ActiveRead> m_read;
    int m_readFd = -1;
    // The bytes served to other programs; null before the first write and after our source was
    // cancelled.
    std::shared_ptr<const QByteArray> m_ownText;
    std::vector<Send> m_sends;
    std::vector<UnconfirmedWrite> m_unconfirmedWrites;
};

namespace {

// The objects of one data-control protocol: the manager, the seat's device, the offers the
// compositor announces and our own source.
template <typename P> class DataControlWorker final : public WaylandClipboard::Worker
{
public:
    // Only sends the bind requests and attaches the listener. The first selection arrives when the
    // display is next dispatched, which `connect` does before it starts the thread.
    DataControlWorker(wl_display* display, const Globals& globals, const Global& manager)
        : Worker(display, globals.registry, P::NAME)
    {
        m_seat = static_cast<wl_seat*>(wl_registry_bind(globals.registry, globals.seat.name, &wl_seat_interface, 1));
        m_manager = static_cast<typename P::Manager*>(
            wl_registry_bind(globals.registry, manager.name, P::managerInterface(), 1));
        m_device = P::getDevice(m_manager, m_seat);
        P::listen(m_device, &DEVICE_LISTENER, this);
    }

    ~DataControlWorker() override
    {
        // The offers, the source and the device go before the manager that made them, and all of
        // them before the base class disconnects the display.
        replaceOffer(m_selection, nullptr);
        replaceOffer(m_primarySelection, nullptr);
        if (m_source)
            P::destroy(m_source);
        if (m_device)
            P::destroy(m_device);
        P::destroy(m_manager);
    }

private:
    using OfferTypes = std::vector<QByteArray>;

    // m_selection is set here: a type can be chosen only after onSelection has reported an offer.
    void receive(const char* type, int fd) override { P::receive(m_selection, type, fd); }

    void takeSelection() override
    {
        if (!m_device)
            return;
        // Destroying the old source first means its cancellation is no longer delivered, so
        // ownSourceCancelled cannot wipe the text that was just set.
        if (m_source)
            P::destroy(m_source);
        m_source = P::createSource(m_manager);
        P::listen(m_source, &SOURCE_LISTENER, this);
        // The types have to be offered before the selection is set; the protocol forbids adding
        // them later. A source can serve for one selection only, so each write makes a new one.
        for (const char* type : TEXT_TYPES)
            P::offerType(m_source, type);
        P::setSelection(m_device, m_source);
    }

    // The listener data given in onDataOffer doubles as the proxy's user data, which is what makes
    // this cast valid.
    static OfferTypes* typesOf(typename P::Offer* offer) { return static_cast<OfferTypes*>(P::userData(offer)); }

    static void replaceOffer(typename P::Offer*& slot, typename P::Offer* offer)
    {
        if (slot) {
            // A slot owns both the proxy and its list of types. The list is fetched through the
            // proxy, so it has to be deleted first.
            delete typesOf(slot);
            P::destroy(slot);
        }
        slot = offer;
    }

    static void onDataOffer(void*, typename P::Device*, typename P::Offer* offer)
    {
        // The list is filled by the onOfferType events that follow and belongs to the offer until
        // replaceOffer deletes it.
        P::listen(offer, &OFFER_LISTENER, new OfferTypes);
    }

    static void onOfferType(void* data, typename P::Offer*, const char* type)
    {
        // `data` is the offer's list here, not the worker as in the device and source handlers.
        static_cast<OfferTypes*>(data)->emplace_back(type);
    }

    static void onSelection(void* data, typename P::Device*, typename P::Offer* offer)
    {
        auto* self = static_cast<DataControlWorker*>(data);
        // Frees the previous offer and keeps the new one, whose types have all arrived, since the
        // compositor sends them before this event. A null offer means the selection is empty.
        replaceOffer(self->m_selection, offer);
        self->selectionChanged(offer ? typesOf(offer) : nullptr);
    }

    static void onPrimarySelection(void* data, typename P::Device*, typename P::Offer* offer)
    {
        // Kept only so that the offer can be released; a primary selection does not move the
        // change counter.
        replaceOffer(static_cast<DataControlWorker*>(data)->m_primarySelection, offer);
    }

    static void onFinished(void* data, typename P::Device*)
    {
        auto* self = static_cast<DataControlWorker*>(data);
        P::destroy(self->m_device);
        // Cleared so that neither takeSelection nor the destructor uses the destroyed device.
        self->m_device = nullptr;
        self->deviceFinished();
    }

    static void onSend(void* data, typename P::Source*, const char*, int32_t fd)
    {
        // The requested type is ignored because every type offered is served with the same UTF-8
        // bytes.
        static_cast<DataControlWorker*>(data)->sendOwnText(fd);
    }

    static void onCancelled(void* data, typename P::Source* source)
    {
        auto* self = static_cast<DataControlWorker*>(data);
        P::destroy(source);
        // Forgotten so that the next takeSelection and the destructor do not destroy it a second
        // time.
        if (self->m_source == source)
            self->m_source = nullptr;
        self->ownSourceCancelled();
    }

    // The entries must stand in the order in which the protocol declares its events, because
    // libwayland picks the handler by position.
    static constexpr typename P::DeviceListener DEVICE_LISTENER
        = { onDataOffer, onSelection, onFinished, onPrimarySelection };
    static constexpr typename P::OfferListener OFFER_LISTENER = { onOfferType };
    static constexpr typename P::SourceListener SOURCE_LISTENER = { onSend, onCancelled };

    typename P::Manager* m_manager = nullptr;
    typename P::Device* m_device = nullptr;
    typename P::Offer* m_selection = nullptr;
    typename P::Offer* m_primarySelection = nullptr;
    typename P::Source* m_source = nullptr;
};

} // namespace

std::unique_ptr<WaylandClipboard> WaylandClipboard::connect(QString* whyNot)
{
    // Kept locally because `whyNot` may be null while listGlobals always writes a reason.
    QString reason;
    DisplayConnection connection;
    const std::optional<Globals> globals = listGlobals(connection, &reason);
    if (!globals) {
        if (whyNot)
            *whyNot = reason;
        return nullptr;
    }
    std::unique_ptr<Worker> worker;
    // The ext protocol wins when both are offered. From release() on the worker owns the display,
    // so the failure return below cleans up through its destructor.
    if (globals->ext.found())
        worker = std::make_unique<DataControlWorker<ExtDataControl>>(connection.release(), *globals, globals->ext);
    else
        worker = std::make_unique<DataControlWorker<WlrDataControl>>(connection.release(), *globals, globals->wlr);
    // The device announces the current selection at once: know it before the first read.
    if (!worker->usable() || wl_display_roundtrip(worker->display()) < 0) {
        if (whyNot)
            *whyNot = QStringLiteral("the Wayland display did not answer");
        return nullptr;
    }
    // The round trip ran the event handlers on this thread; starting the worker only now keeps its
    // state in the hands of one thread at a time.
    worker->start();
    return std::unique_ptr<WaylandClipboard>(new WaylandClipboard(std::move(worker)));
}

WaylandClipboard::WaylandClipboard(std::unique_ptr<Worker> worker)
    : m_worker(std::move(worker))
{
    // Announcements are queued for the GUI thread's event loop, so one raised during `connect` is
    // still delivered to this listener.
    m_worker->setChangeListener([this] { announceChange(); });
}

WaylandClipboard::~WaylandClipboard()
{
    // Joins the thread while the worker is still whole. Destroying it first would let the loop
    // call into a derived part that is already gone.
    m_worker->stop();
}

QString WaylandClipboard::protocolName() const
{
    return m_worker->protocolName();
}

std::optional<quint64> WaylandClipboard::changeCount() const
{
    return m_worker->changeCount();
}

void WaylandClipboard::readClipboardText(qsizetype limit, core::Completion<ClipboardText> done)
{
    m_worker->read(limit, std::move(done));
}

void WaylandClipboard::writeClipboardText(const QString& text, core::Completion<void> done)
{
    m_worker->write(text, std::move(done));
}

// Opens a connection just for this question and blocks the caller for one round trip.
bool waylandOffersDataControl()
{
    QString ignored;
    DisplayConnection connection;
    const std::optional<Globals> globals = listGlobals(connection, &ignored);
    // On failure listGlobals has already destroyed the registry; on success it is released here,
    // before `connection` disconnects the display.
    if (globals)
        wl_registry_destroy(globals->registry);
    return globals.has_value();
}

} // namespace corvane::shell
