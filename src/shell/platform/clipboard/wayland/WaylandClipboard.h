#pragma once

// WaylandClipboard: the clipboard through the compositor's data-control protocol
// (ext-data-control-v1 where it is offered, else the wlroots zwlr-data-control-unstable-v1), over a
// Wayland connection of its own. Data control needs no keyboard focus, so the program sees every
// copy while it sits in the tray; a window's own clipboard on Wayland follows the selection only
// while that window has the focus.
//
// - One worker thread owns the connection and every Wayland object. It waits in poll() on the
//   display, a wake-up descriptor, the pipe of the read in progress and the pipes it writes to; the
//   GUI thread only queues commands and wakes it.
// - The compositor's selection events move `changeCount` (the first comes as the connection is
//   made).
// - A read asks the selection's owner for its text through a pipe, in the first of
//   "text/plain;charset=utf-8", "UTF8_STRING", "text/plain" it offers, decodes it as UTF-8, stops
//   once it is past the limit, and gives up when the owner has not finished within about a second.
//   Reads run one after another in the order they were asked.
// - A write makes a data source that serves the text to every reader, without ever blocking the
//   thread (a reader that stops reading is dropped after a while), until another program replaces
//   it.
// - When the compositor goes away, every operation fails with a message that says so.

#include "shell/platform/clipboard/ClipboardBackend.h"

#include <memory>

namespace corvane::shell {

class WaylandClipboard final : public ClipboardBackend
{
public:
    // Connects to the session's compositor ($WAYLAND_DISPLAY); called on the GUI thread, which then
    // receives the completions. Null, with the reason in `whyNot`, when there is no Wayland display,
    // or it offers no data-control protocol or no seat.
    static std::unique_ptr<WaylandClipboard> connect(QString* whyNot);
    ~WaylandClipboard() override;

    // The protocol in use: "ext-data-control-v1" or "zwlr-data-control-unstable-v1".
    QString protocolName() const;

    std::optional<quint64> changeCount() const override;
    void readClipboardText(qsizetype limit, core::Completion<ClipboardText> done) override;
    void writeClipboardText(const QString& text, core::Completion<void> done) override;

    class Worker;

private:
    explicit WaylandClipboard(std::unique_ptr<Worker> worker);

    std::unique_ptr<Worker> m_worker;
};

// Whether the session's compositor offers a data-control protocol, asked over a short connection of
// its own; usable before QGuiApplication exists. False without a Wayland display.
bool waylandOffersDataControl();

} // namespace corvane::shell
