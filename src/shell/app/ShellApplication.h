#pragma once

// ShellApplication: the program assembled. Start-up opens the facilities (clipboard, notifications,
// key-value store, links, window, events; each behind the permission guard), creates the window
// hidden from the manifest's "main" entry, puts up the tray, shows the window unless started hidden
// and installs the close handler, loads the pages over the core, then starts the core. Without a
// "main" window the tray still comes up and its window items do nothing.

#include "core/async/Outcome.h"
#include "shell/manifest/Manifest.h"

#include <QIcon>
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
    void openFacilities();
    core::Outcome<void> createWindow();
    core::Outcome<void> loadPages();
    void showAtStart(WindowAtStart windowAtStart);
    void startTray(const QIcon& icon);

    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace corvane::shell
