/*
 * Reads, writes and serves the X11 CLIPBOARD selection over its own xcb connection, on a worker
 * thread that the public methods only post commands to. Each pass of `serve()` drains events,
 * expires deadlines and then sleeps in poll(). A read is a small state machine kept in `transfer`:
 * `beginRead()` asks for the owner's targets, the notify handlers move it on, and it ends in
 * `deliverRead()` or `failRead()`. A write only claims the selection; the text leaves later, when
 * `answer()` handles a requestor's event, and long texts continue through `sends` as the requestor
 * deletes each chunk.
 */
#include "shell/platform/clipboard/x11/X11Clipboard.h"

#include "shell/platform/clipboard/ClipboardWorker.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace corvane::shell {

namespace {

using SteadyClock = ClipboardWorker::SteadyClock;
using std::chrono::milliseconds;

// Properties on our window that receive converted selections, one per read in turn.
constexpr int PROPERTY_RING_SIZE = 16;
// Texts longer than this go to requestors in INCR chunks of this size.
constexpr qsizetype INCR_CHUNK_BYTES = 64 * 1024;

// xcb hands out replies allocated with malloc, so they have to be released with free() and not
// with delete.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> own(T* reply)
{
    return Reply<T>(reply, &std::free);
}

// Blocks for one round trip to the server. The 0 asks the server to create the atom if it does not
// exist yet, so XCB_ATOM_NONE comes back only when the request itself failed.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const auto reply = own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The bytes that hold at least `limit` + 1 UTF-16 code units in any of the text encodings read (UTF-8
// needs at most three bytes per unit; a cut sequence at the end costs up to three more).
qsizetype bytesForUnits(qsizetype limit)
{
    // Keeps the multiplication from overflowing for a huge limit. For a limit of 10 the result is
    // 3 * 12 = 36 bytes: 33 for 11 units of three bytes each, and 3 for a cut sequence.
    constexpr qsizetype most = std::numeric_limits<qsizetype>::max() / 4;
    return limit >= most ? most : 3 * (limit + 2);
}

} // namespace

// Has no lock of its own for the members below: `open()` fills them before the thread starts, and
// from then on only the worker thread touches them, until the destructor has stopped it.
struct X11Clipboard::Worker final : ClipboardWorker
{
    // The steps of the current read.
    struct Transfer
    {
        bool askingTargets = true; // the owner's TARGETS first, then the first text target it offers
        size_t targetIndex = 0;
        // The ring property this read gave to the owner. It is how an answer is matched to the
        // read that asked for it.
        xcb_atom_t property = XCB_ATOM_NONE;
        xcb_atom_t type = XCB_ATOM_NONE;
        // Set once the owner has answered with INCR. From then on the data comes through property
        // events, and selection events no longer move the read.
        bool incremental = false;
        QByteArray bytes;
        // Renewed at every step, so a slow owner that keeps sending is not cut off by it;
        // `deadline` is set once and bounds the whole read.
        SteadyClock::time_point stepDeadline;
        SteadyClock::time_point deadline;
    };

    // An INCR transfer of our text to one requestor's property.
    struct Send
    {
        xcb_window_t requestor = XCB_WINDOW_NONE;
        xcb_atom_t property = XCB_ATOM_NONE;
        xcb_atom_t type = XCB_ATOM_NONE;
        // A copy of its own, so a transfer under way finishes with the text it began with even if
        // the clipboard is written again or lost meanwhile.
        QByteArray data;
        // Bytes already handed over, or -1 once the closing empty chunk is out.
        qsizetype offset = 0;
        SteadyClock::time_point deadline;
    };

    ~Worker() override;
    bool open(QString* whyNot);

    // The worker's side; everything below runs on the worker thread only.
    void serve() override;
    void beginRead(const Read& read) override;
    void onConnectionLost() override;
    void dispatch(xcb_generic_event_t* event);
    void convert();
    void onSelectionNotify(const xcb_selection_notify_event_t& event);
    void convertOfferedText(Transfer& read);
    void onPropertyNotify(const xcb_property_notify_event_t& event);
    void readIncrementalChunk();
    void deliverRead();
    void failRead(const QString& message);
    void write(const QString& text, core::Completion<void> done);
    void answer(const xcb_selection_request_event_t& request);
    void sendChunk(Send& send);
    void endSend(std::vector<Send>::iterator send);
    void expire(SteadyClock::time_point now);
    std::optional<SteadyClock::time_point> nextDeadline() const;
    bool isRingProperty(xcb_atom_t atom) const;
    void startHandOver(std::promise<HandOver> done);
    void finishHandOver(HandOver outcome);

    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    uint8_t xfixesFirstEvent = 0;
    struct
    {
        xcb_atom_t clipboard, targets, utf8String, textPlainUtf8, incr, clipboardManager, saveTargets, saveProperty;
        std::array<xcb_atom_t, PROPERTY_RING_SIZE> ring;
    } atoms {};
    // In order of preference; `Transfer::targetIndex` points into it, and `answer()` serves
    // exactly these.
    std::array<xcb_atom_t, 3> textTargets {};

    Transfer transfer; // of the current read
    int nextRingProperty = 0;
    // True from a successful write until another client takes the selection or the connection is
    // lost. While it is false, `answer()` refuses every request.
    bool owning = false;
    // The hand-over to the clipboard manager under way, with its deadline.
    std::optional<std::promise<HandOver>> handOver;
    SteadyClock::time_point handOverDeadline;
    QString ownedText;
    QByteArray ownedUtf8;
    std::vector<Send> sends;
};

X11Clipboard::Worker::~Worker()
{
    // The thread has to end before the connection it uses is closed. Leaving this to the base
    // class destructor would be too late, as the members used by `serve()` are destroyed before
    // that runs.
    stop();
    if (connection)
        xcb_disconnect(connection);
}

bool X11Clipboard::Worker::open(QString* whyNot)
{
    const auto fail = [whyNot](const QString& reason) {
        if (whyNot)
            *whyNot = reason;
        return false;
    };
    // A signal (a child process ending) can break the connection's handshake: try again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // xcb_connect() returns a connection object even when it fails, and that too must be given
        // back with xcb_disconnect(). After the last attempt the failed one is kept, for the error
        // number below and for the destructor.
        if (connection)
            xcb_disconnect(connection);
        connection = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(connection))
            break;
    }
    if (xcb_connection_has_error(connection))
        return fail(
            QStringLiteral("cannot connect to the X display (error %1)").arg(xcb_connection_has_error(connection)));
    // This reply belongs to xcb's own cache and must not be freed, so it is not wrapped in
    // `own()`.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return fail(QStringLiteral("the X display has no XFixes extension"));
    // The server assigns the event numbers of an extension at run time, so `dispatch()` has to
    // compare against this base.
    xfixesFirstEvent = xfixes->first_event;
    // XFixes expects the client to announce its version before it sends any other XFixes request.
    const auto version = own(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    if (!version || version->major_version < 1)
        return fail(QStringLiteral("the X display's XFixes extension is too old"));

    atoms.clipboard = internAtom(connection, "CLIPBOARD");
    atoms.targets = internAtom(connection, "TARGETS");
    atoms.utf8String = internAtom(connection, "UTF8_STRING");
    atoms.textPlainUtf8 = internAtom(connection, "text/plain;charset=utf-8");
    atoms.incr = internAtom(connection, "INCR");
    atoms.clipboardManager = internAtom(connection, "CLIPBOARD_MANAGER");
    atoms.saveTargets = internAtom(connection, "SAVE_TARGETS");
    atoms.saveProperty = internAtom(connection, "CORVANE_SAVE_TARGETS");
    for (int i = 0; i < PROPERTY_RING_SIZE; ++i)
        atoms.ring[static_cast<size_t>(i)] = internAtom(connection, ("CORVANE_SELECTION_" + std::to_string(i)).c_str());
    textTargets = { atoms.utf8String, atoms.textPlainUtf8, XCB_ATOM_STRING };

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return fail(QStringLiteral("the X display has no screen"));
    // An invisible 1x1 window that is both the owner of our selection and the requestor of our
    // reads. An input-only window must have depth 0 and no border, hence those arguments.
    window = xcb_generate_id(connection);
    // Property events drive INCR in both directions: a new value is a chunk for our read, a
    // deletion on this window means that a read of our own text has taken its chunk.
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    const xcb_void_cookie_t created
        = xcb_create_window_checked(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    if (const auto error = own(xcb_request_check(connection, created)))
        return fail(QStringLiteral("the X display refused our window"));
    // The last two kinds of event cover an owner that goes away without a successor, so a
    // clipboard that becomes empty counts as a change as well.
    xcb_xfixes_select_selection_input(connection, window, atoms.clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    if (!usable())
        return fail(QStringLiteral("cannot create an event descriptor"));
    // Comes last because the worker thread starts using the connection and the atoms from here on.
    start();
    return true;
}

void X11Clipboard::Worker::serve()
{
    if (!isLost()) {
        // Events first, so an answer that arrived in time is not taken for a timeout; again after
        // the timeouts, whose follow-up requests may have queued more.
        const auto drainEvents = [this] {
            // Waiting for a reply inside a handler can move events from the socket into xcb's
            // queue, where poll() does not see them. The queue is therefore emptied completely
            // before sleeping.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                dispatch(event);
                std::free(event);
            }
        };
        drainEvents();
        expire(SteadyClock::now());
        drainEvents();
        // Requests made by the handlers may still sit in xcb's output buffer; without the flush we
        // could sleep while the other side waits for them.
        xcb_flush(connection);
        if (xcb_connection_has_error(connection))
            connectionLost(QStringLiteral("The X connection was lost"));
    }

    // poll() ignores a negative descriptor, so after a loss the worker still wakes up for commands
    // and can fail them. The result is not looked at, because the next pass checks everything
    // anyway.
    std::array<pollfd, 2> fds { { { wakeFd(), POLLIN, 0 },
                                  { isLost() ? -1 : xcb_get_file_descriptor(connection), POLLIN, 0 } } };
    ::poll(fds.data(), fds.size(), pollTimeoutMs(nextDeadline()));
}

void X11Clipboard::Worker::dispatch(xcb_generic_event_t* event)
{
    // The top bit marks an event sent by another client through SendEvent, which is how selection
    // owners deliver SelectionNotify: 159 becomes 31, XCB_SELECTION_NOTIFY.
    const uint8_t type = event->response_type & 0x7f;
    if (type == xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        if (reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event)->selection == atoms.clipboard)
            selectionChanged();
        return;
    }
    switch (type) {
    case XCB_SELECTION_NOTIFY:
        onSelectionNotify(*reinterpret_cast<xcb_selection_notify_event_t*>(event));
        break;
    case XCB_SELECTION_REQUEST:
        answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
        break;
    case XCB_SELECTION_CLEAR:
        // Only the stored text is dropped. Transfers in `sends` hold their own data and run on to
        // their end.
        if (reinterpret_cast<xcb_selection_clear_event_t*>(event)->selection == atoms.clipboard) {
            owning = false;
            ownedText.clear();
            ownedUtf8.clear();
        }
        break;
    case XCB_PROPERTY_NOTIFY:
        onPropertyNotify(*reinterpret_cast<xcb_property_notify_event_t*>(event));
        break;
    default:
        break; // errors (a requestor's window gone) and events we do not use
    }
}

bool X11Clipboard::Worker::isRingProperty(xcb_atom_t atom) const
{
    return std::find(atoms.ring.begin(), atoms.ring.end(), atom) != atoms.ring.end();
}

// The argument is not needed here, as the later steps take the limit from `currentRead()`. Without
// an owner the read fails at once instead of waiting for a timeout.
void X11Clipboard::Worker::beginRead(const Read&)
{
    transfer = Transfer {};
    const auto owner
        = own(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atoms.clipboard), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) {
        failRead(noTextMessage());
        return;
    }
    // A different property for each read lets a late answer to an abandoned read be told apart
    // from the current one. The index goes 0 to 15 and then starts over, so the property may hold
    // leftovers, which are deleted first.
    transfer.property = atoms.ring[static_cast<size_t>(nextRingProperty)];
    nextRingProperty = (nextRingProperty + 1) % PROPERTY_RING_SIZE;
    xcb_delete_property(connection, window, transfer.property);
    transfer.deadline = SteadyClock::now() + milliseconds(READ_TOTAL_MS);
    convert();
}

// Called once for TARGETS and then once for each text target tried. It renews the step deadline
// only, so repeated refusals cannot stretch the read past its total time.
void X11Clipboard::Worker::convert()
{
    Transfer& read = transfer;
    xcb_convert_selection(connection, window, atoms.clipboard,
                          read.askingTargets ? atoms.targets : textTargets[read.targetIndex], read.property,
                          XCB_CURRENT_TIME);
    read.stepDeadline = SteadyClock::now() + milliseconds(READ_TIMEOUT_MS);
}

void X11Clipboard::Worker::onSelectionNotify(const xcb_selection_notify_event_t& event)
{
    if (event.requestor == window && event.selection == atoms.clipboardManager && event.target == atoms.saveTargets) {
        // The manager has fetched what it wanted (or says it could not: no property).
        finishHandOver(event.property == XCB_ATOM_NONE ? HandOver::Refused : HandOver::Done);
        return;
    }
    if (event.requestor != window || event.selection != atoms.clipboard)
        return;
    // Null when no read is in progress; late events still come through here and are sorted out
    // below.
    Transfer* read = reading() ? &transfer : nullptr;
    if (event.property == XCB_ATOM_NONE) {
        // The owner cannot give this target: try the next one (all of them, when it has no TARGETS).
        if (!read || read->incremental)
            return;
        if (read->askingTargets) {
            // A refusal carries no property, so the target is all there is to tell it from a late
            // refusal of an earlier request.
            if (event.target != atoms.targets)
                return;
            read->askingTargets = false;
            convert();
            return;
        }
        if (event.target != textTargets[read->targetIndex])
            return;
        // With the order of `textTargets`, a refused UTF8_STRING (0) leads to
        // text/plain;charset=utf-8 (1), then to STRING (2); a refusal of that makes the index 3
        // and ends the read.
        if (++read->targetIndex == textTargets.size()) {
            failRead(noTextMessage());
            return;
        }
        convert();
        return;
    }
    if (!read || event.property != read->property) {
        // The late answer to a read that timed out: discard it.
        if (isRingProperty(event.property))
            xcb_delete_property(connection, window, event.property);
        return;
    }
    if (read->incremental)
        return;
    if (read->askingTargets) {
        convertOfferedText(*read);
        return;
    }

    const qsizetype wanted = bytesForUnits(currentRead().limit);
    // The protocol counts the length in units of four bytes: for 36 wanted bytes this asks for 10
    // units, 40 bytes. A longer property is simply cut there, which is still enough to see that
    // the text is over the limit.
    const auto longs = static_cast<uint32_t>(std::min<qsizetype>(wanted / 4 + 1, UINT32_MAX));
    const auto reply = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, read->property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs),
        nullptr));
    // A request of its own because the delete flag of GetProperty takes effect only when the
    // property was read to its end, which is not so for a text that was cut.
    xcb_delete_property(connection, window, read->property);
    if (!reply) {
        failRead(noTextMessage());
        return;
    }
    if (reply->type == atoms.incr) {
        // The owner sends the text in chunks, each after we deleted the previous one (done above).
        read->incremental = true;
        // Nothing is delivered yet: each chunk now arrives as a new value of the same property and
        // goes through `onPropertyNotify()` to `readIncrementalChunk()`.
        read->stepDeadline = SteadyClock::now() + milliseconds(READ_TIMEOUT_MS);
        return;
    }
    read->type = reply->type;
    if (reply->format == 8)
        read->bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    deliverRead();
}

// Picks by our order of preference and not the owner's: when it lists STRING before UTF8_STRING,
// UTF8_STRING is still taken, as it can hold all of Unicode.
void X11Clipboard::Worker::convertOfferedText(Transfer& read)
{
    constexpr uint32_t MOST_TARGETS = 1024;
    const auto reply = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, read.property, XCB_ATOM_ATOM, 0, MOST_TARGETS), nullptr));
    xcb_delete_property(connection, window, read.property);
    read.askingTargets = false;
    if (!reply || reply->format != 32) {
        convert(); // an unusual answer: try the text targets in turn
        return;
    }
    const auto* offered = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four, so 20 bytes are 5 atoms.
    const auto end = offered + xcb_get_property_value_length(reply.get()) / 4;
    const auto first = std::find_if(textTargets.begin(), textTargets.end(),
                                    [&](xcb_atom_t target) { return std::find(offered, end, target) != end; });
    if (first == textTargets.end()) {
        failRead(noTextMessage()); // an image only, say
        return;
    }
    read.targetIndex = static_cast<size_t>(first - textTargets.begin());
    convert();
}

void X11Clipboard::Worker::onPropertyNotify(const xcb_property_notify_event_t& event)
{
    // A requestor deletes the property to say that it has taken the contents and wants the next
    // chunk. The window and the property together identify the transfer.
    if (event.state == XCB_PROPERTY_DELETE) {
        const auto send = std::find_if(sends.begin(), sends.end(), [&](const Send& s) {
            return s.requestor == event.window && s.property == event.atom;
        });
        if (send != sends.end()) {
            sendChunk(*send);
            if (send->offset < 0)
                endSend(send);
        }
        return;
    }
    if (event.window != window || !isRingProperty(event.atom))
        return;
    // Before the read is incremental, a new value is the owner's direct answer. It must stay in
    // place, because `onSelectionNotify()` collects it when the notification follows.
    if (reading() && event.atom == transfer.property) {
        if (transfer.incremental)
            readIncrementalChunk();
        return;
    }
    // A chunk of a transfer we no longer want (cut short, or timed out): deleting it unread lets the
    // owner finish without the bytes ever reaching us.
    xcb_delete_property(connection, window, event.atom);
}

// Appends one chunk and deletes the property, which asks the owner for the next. `wanted` stays
// above zero, since the read is delivered as soon as the bytes reach the bound.
void X11Clipboard::Worker::readIncrementalChunk()
{
    Transfer& read = transfer;
    const qsizetype limit = currentRead().limit;
    const qsizetype wanted = bytesForUnits(limit) - read.bytes.size();
    const auto longs = static_cast<uint32_t>(std::min<qsizetype>(wanted / 4 + 1, UINT32_MAX));
    const auto reply = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, read.property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs),
        nullptr));
    xcb_delete_property(connection, window, read.property);
    if (!reply) {
        failRead(noTextMessage());
        return;
    }
    const int length = xcb_get_property_value_length(reply.get());
    if (length == 0 && reply->bytes_after == 0) {
        deliverRead(); // the empty chunk that ends the transfer
        return;
    }
    read.type = reply->type;
    if (reply->format == 8)
        read.bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
    read.stepDeadline = SteadyClock::now() + milliseconds(READ_TIMEOUT_MS);
    if (read.bytes.size() >= bytesForUnits(limit))
        deliverRead(); // enough to know the text is too large; the rest is deleted unread
}

// The type that came with the data decides the decoding: STRING is Latin-1 by definition,
// everything else is taken as UTF-8. With a limit of 10, 40 fetched ASCII bytes give 40 units, so
// the result is marked too large and cut to 11.
void X11Clipboard::Worker::deliverRead()
{
    const qsizetype limit = currentRead().limit;
    ClipboardText result;
    result.text
        = transfer.type == XCB_ATOM_STRING ? QString::fromLatin1(transfer.bytes) : QString::fromUtf8(transfer.bytes);
    result.tooLarge = result.text.size() > limit;
    if (result.tooLarge)
        result.text.truncate(limit + 1);
    ClipboardWorker::finishRead(std::move(result));
}

void X11Clipboard::Worker::failRead(const QString& message)
{
    ClipboardWorker::finishRead(core::Failure::error(message));
}

void X11Clipboard::Worker::write(const QString& text, core::Completion<void> done)
{
    if (isLost()) {
        complete<void>(std::move(done), core::Failure::error(lostReason()));
        return;
    }
    // This request reports no outcome, so the owner is asked for right after it. The stored text
    // is replaced only once the window is confirmed as owner; requests that come in meanwhile wait
    // in the queue until this method returns.
    xcb_set_selection_owner(connection, window, atoms.clipboard, XCB_CURRENT_TIME);
    const auto owner
        = own(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atoms.clipboard), nullptr));
    if (!owner || owner->owner != window) {
        complete<void>(std::move(done), core::Failure::error(QStringLiteral("Cannot take the clipboard")));
        return;
    }
    owning = true;
    ownedText = text;
    ownedUtf8 = text.toUtf8();
    complete<void>(std::move(done), {});
}

// Ends with a notification in every case, with no property as the refusal, so that a requestor is
// not left waiting. The property is written first, because the requestor reads it as soon as it is
// notified.
void X11Clipboard::Worker::answer(const xcb_selection_request_event_t& request)
{
    // Requestors from before ICCCM name no property: the target is the property then.
    const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    bool answered = false;
    if (owning && request.selection == atoms.clipboard) {
        if (request.target == atoms.targets) {
            const std::array<xcb_atom_t, 4> offered { atoms.targets, atoms.utf8String, atoms.textPlainUtf8,
                                                      XCB_ATOM_STRING };
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                offered.size(), offered.data());
            answered = true;
        } else if (std::find(textTargets.begin(), textTargets.end(), request.target) != textTargets.end()) {
            // Latin-1 is made on demand and cannot carry characters outside its range; requestors
            // that need those ask for one of the UTF-8 targets.
            const QByteArray data = request.target == XCB_ATOM_STRING ? ownedText.toLatin1() : ownedUtf8;
            if (data.size() > INCR_CHUNK_BYTES) {
                // Deletions in a foreign window are reported to us only if we ask for them, and
                // that has to happen before the INCR property is set, or the first deletion could
                // be missed. Our own window already has this mask.
                if (request.requestor != window) {
                    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(connection, request.requestor, XCB_CW_EVENT_MASK, &mask);
                }
                // INCR carries the size of the text as a hint; the chunks start once the requestor
                // has deleted this property.
                const auto size = static_cast<uint32_t>(std::min<qsizetype>(data.size(), UINT32_MAX));
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms.incr, 32, 1,
                                    &size);
                sends.push_back(Send { request.requestor, property, request.target, data, 0,
                                       SteadyClock::now() + milliseconds(SEND_TIMEOUT_MS) });
            } else {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                    static_cast<uint32_t>(data.size()), data.constData());
            }
            answered = true;
        }
    }
    xcb_selection_notify_event_t notify {};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = answered ? property : xcb_atom_t(XCB_ATOM_NONE);
    // xcb_send_event() reads 32 bytes, more than the notification structure holds, so it is copied
    // into a zeroed buffer of full size.
    std::array<char, 32> event {};
    std::memcpy(event.data(), &notify, sizeof notify);
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client has selected.
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, event.data());
}

// Sends one chunk for each deletion seen. A text of 150000 bytes goes out as 65536, 65536 and
// 18928 bytes; the next call finds nothing left, sends the empty chunk that ends the transfer and
// sets the offset to -1, on which the caller removes the entry.
void X11Clipboard::Worker::sendChunk(Send& send)
{
    // offset < 0 marks a transfer whose closing empty chunk has gone out.
    const qsizetype length = std::min(INCR_CHUNK_BYTES, send.data.size() - send.offset);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, send.requestor, send.property, send.type, 8,
                        static_cast<uint32_t>(length), send.data.constData() + send.offset);
    send.offset = length == 0 ? -1 : send.offset + length;
    send.deadline = SteadyClock::now() + milliseconds(SEND_TIMEOUT_MS);
}

void X11Clipboard::Worker::endSend(std::vector<Send>::iterator send)
{
    // Copied first, as the iterator is no longer valid after the erase.
    const xcb_window_t requestor = send->requestor;
    sends.erase(send);
    const bool stillSending
        = std::any_of(sends.begin(), sends.end(), [&](const Send& s) { return s.requestor == requestor; });
    // The event mask belongs to the window and not to one transfer, so it stays while another
    // transfer to the same requestor runs. Our own window must keep its mask in any case, or later
    // INCR reads would get no chunks.
    if (requestor != window && !stillSending) {
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(connection, requestor, XCB_CW_EVENT_MASK, &none);
    }
}

// Acts on the same deadlines that `nextDeadline()` reports. The two have to match: one missing
// there would let poll() sleep past it, and one missing here would wake the worker again and
// again.
void X11Clipboard::Worker::expire(SteadyClock::time_point now)
{
    if (handOver && now >= handOverDeadline)
        finishHandOver(HandOver::TimedOut);
    if (reading() && (now >= transfer.stepDeadline || now >= transfer.deadline))
        failRead(readTimedOutMessage());
    for (auto send = sends.begin(); send != sends.end();) {
        if (now >= send->deadline) {
            endSend(send);
            send = sends.begin(); // endSend erased from the vector
        } else {
            ++send;
        }
    }
}

// Every path either fulfils the promise or stores it for `finishHandOver()`, since a caller is
// blocked on it. The method does not wait for the manager: this same thread has to answer the
// manager's requests for our text meanwhile.
void X11Clipboard::Worker::startHandOver(std::promise<HandOver> done)
{
    if (handOver) {
        done.set_value(HandOver::Refused); // one at a time
        return;
    }
    if (isLost() || !owning) {
        done.set_value(HandOver::NothingOwned);
        return;
    }
    const auto manager = own(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atoms.clipboardManager), nullptr));
    // Checked separately so that a session without a manager is reported as such; the conversion
    // alone would come back as a plain refusal.
    if (!manager || manager->owner == XCB_WINDOW_NONE) {
        done.set_value(HandOver::NoManager);
        return;
    }
    handOver = std::move(done);
    handOverDeadline = SteadyClock::now() + milliseconds(X11Clipboard::HAND_OVER_TIMEOUT_MS);
    xcb_convert_selection(connection, window, atoms.clipboardManager, atoms.saveTargets, atoms.saveProperty,
                          XCB_CURRENT_TIME);
}

// May be called when nothing is under way, for example by a late answer after the timeout.
// Resetting the promise keeps it from being fulfilled twice, which would throw.
void X11Clipboard::Worker::finishHandOver(HandOver outcome)
{
    if (!handOver)
        return;
    handOver->set_value(outcome);
    handOver.reset();
}

// The earliest moment at which `expire()` has something to do, or nothing when the worker may
// sleep until an event or a command arrives.
std::optional<SteadyClock::time_point> X11Clipboard::Worker::nextDeadline() const
{
    std::optional<SteadyClock::time_point> next;
    if (handOver)
        consider(next, handOverDeadline);
    if (reading()) {
        consider(next, transfer.stepDeadline);
        consider(next, transfer.deadline);
    }
    for (const Send& send : sends)
        consider(next, send.deadline);
    return next;
}

void X11Clipboard::Worker::onConnectionLost()
{
    // Releases a caller blocked in `handOverToManager()` right away instead of at its deadline.
    finishHandOver(HandOver::TimedOut);
    owning = false;
    // Dropped without `endSend()`, as there is no server left to reset event masks on.
    sends.clear();
}

std::unique_ptr<X11Clipboard> X11Clipboard::connect(QString* whyNot)
{
    auto worker = std::make_unique<Worker>();
    // On failure the reason is already in `whyNot`, and destroying the worker closes whatever
    // connection was opened.
    if (!worker->open(whyNot))
        return nullptr;
    return std::unique_ptr<X11Clipboard>(new X11Clipboard(std::move(worker)));
}

X11Clipboard::X11Clipboard(std::unique_ptr<Worker> worker)
    : m_worker(std::move(worker))
{
    m_worker->setChangeListener([this] { announceChange(); });
}

// Defined here because destroying the worker needs its complete type. That destruction also stops
// the thread and closes the connection.
X11Clipboard::~X11Clipboard() = default;

std::optional<quint64> X11Clipboard::changeCount() const
{
    return m_worker->changeCount();
}

void X11Clipboard::readClipboardText(qsizetype limit, core::Completion<ClipboardText> done)
{
    m_worker->read(limit, std::move(done));
}

// Blocks the calling thread until the manager has fetched the text, has refused, or time is up.
// The text is still served from this process meanwhile, so the worker must be running.
X11Clipboard::HandOver X11Clipboard::handOverToManager()
{
    std::promise<HandOver> promise;
    std::future<HandOver> answer = promise.get_future();
    Worker* worker = m_worker.get();
    // A std::promise can only be moved; holding it through a shared pointer makes the lambda
    // copyable. If the wait below gives up first, a later result goes to a shared state that
    // nobody reads any more.
    worker->post([worker, promise = std::make_shared<std::promise<HandOver>>(std::move(promise))]() mutable {
        worker->startHandOver(std::move(*promise));
    });
    // The worker's own deadline ends the wait; the margin covers a worker busy with a large send.
    if (answer.wait_for(milliseconds(HAND_OVER_TIMEOUT_MS + 1000)) != std::future_status::ready)
        return HandOver::TimedOut;
    return answer.get();
}

void X11Clipboard::writeClipboardText(const QString& text, core::Completion<void> done)
{
    Worker* worker = m_worker.get();
    // The text is captured by value, because the command runs on the worker thread after this call
    // may have returned.
    worker->post([worker, text, done = std::move(done)]() mutable { worker->write(text, std::move(done)); });
}

} // namespace corvane::shell
