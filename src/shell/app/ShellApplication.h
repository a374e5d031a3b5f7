#pragma once

// ShellApplication: the program assembled. Start-up registers, in order, the clipboard, notification,
// key-value store and link facilities (each behind the permission guard), then runs the setup step
// (tray, then show the window unless started hidden, and install the close handler), then the
// native command handler. The window is created hidden from the manifest's "main" entry; its
// content, the pages over the core, starts with it. Without a "main" window the tray still comes up and its window items do nothing.

#include "core/async/Outcome.h"
#include "shell/manifest/Manifest.h"

#include <QObject>
#include <QWindow>

#include <memory>

namespace corvane::shell {

class CommandRegistry;
class EventBus;

class ShellApplication final : public QObject
{
    Q_OBJECT

public:
    explicit ShellApplication(Manifest manifest, QObject* parent = nullptr);
    ~ShellApplication() override;

    // Whether the setup step shows the window: started at login, the program waits in the tray.
    enum class WindowAtStart { Shown, Hidden };

    // Fails with the failure that makes start-up fatal; a failed setup step's message begins
    // "Failed to setup app: ".
    core::Outcome<void> start(WindowAtStart windowAtStart = WindowAtStart::Shown);

    // The window "main", or nullptr when the manifest defines none.
    QWindow* mainWindow() const;
    // Shows the main window and gives it the focus (a later launch of the program asks for this).
    void bringForward();

    EventBus& events();
    CommandRegistry& commands();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace corvane::shell
