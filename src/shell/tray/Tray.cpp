/*
 * Builds the tray menu and turns clicks into calls on the handlers. Each action carries its item
 * id into `chooseItem`, which quits, emits an event, brings the window up or does both of the last
 * two. A primary click on the icon skips the ids and goes straight to the window. The window is
 * looked up again at each click and not stored here.
 */
#include "shell/tray/Tray.h"

#include "core/platform/EventFacility.h"

#include <QAction>

#include <array>
#include <map>

namespace corvane::shell {

namespace {

struct Item
{
    // Bound to the namespace-level id strings, which outlive the constructor's array.
    const QString& id;
    const char16_t* label;
};

} // namespace

Tray::Tray(const QIcon& icon, TrayHandlers handlers, QObject* parent)
    : QObject(parent)
    , m_handlers(std::move(handlers))
    , m_menu(std::make_unique<QMenu>())
{
    using namespace TRAY_ITEMS;
    const std::array<Item, 7> creationOrder { {
        { QUIT, u"Quit" },
        { SHOW, u"Open Dashboard" },
        { SCAN, u"Scan Clipboard Now" },
        { PAUSE, u"Pause Protection" },
        { PAUSE_5MIN, u"Pause for 5 min" },
        { PAUSE_1HR, u"Pause for 1 hour" },
        { SETTINGS, u"Settings" },
    } };
    std::map<QString, QAction*> items;
    for (const Item& item : creationOrder) {
        auto* action = new QAction(QString::fromUtf16(item.label), m_menu.get());
        action->setObjectName(item.id);
        // The id is captured by value, because `item` no longer exists when the action fires.
        connect(action, &QAction::triggered, this, [this, id = item.id] { chooseItem(id); });
        items.emplace(item.id, action);
    }
    // The map carries the actions from creation order to menu order; `at` throws for an id that
    // was not created above.
    for (const QString& id : { SHOW, SCAN, PAUSE, PAUSE_5MIN, PAUSE_1HR, SETTINGS, QUIT })
        m_menu->addAction(items.at(id));

    m_icon.setIcon(icon);
    m_icon.setContextMenu(m_menu.get());
    connect(&m_icon, &QSystemTrayIcon::activated, this, &Tray::onActivated);
    m_icon.show();
}

void Tray::chooseItem(const QString& id)
{
    using namespace TRAY_ITEMS;
    // Handled before the window lookup, so quitting works without a window.
    if (id == QUIT) {
        m_handlers.quit();
        return;
    }
    QWindow* window = m_handlers.mainWindow();
    if (!window)
        return;
    if (id == SHOW) {
        showWindow(*window);
        focusWindow(*window);
    } else if (id == SCAN) {
        m_handlers.emitEvent(core::SHELL_EVENTS::SCAN_CLIPBOARD, QJsonValue::Null);
    } else if (id == PAUSE) {
        m_handlers.emitEvent(core::SHELL_EVENTS::TOGGLE_PAUSE, QJsonValue::Null);
    } else if (id == PAUSE_5MIN) {
        // 5 * 60 * 1000: the pause length is in milliseconds.
        m_handlers.emitEvent(core::SHELL_EVENTS::PAUSE_FOR, 300000);
    } else if (id == PAUSE_1HR) {
        m_handlers.emitEvent(core::SHELL_EVENTS::PAUSE_FOR, 3600000);
    } else if (id == SETTINGS) {
        m_handlers.emitEvent(core::SHELL_EVENTS::OPEN_SETTINGS, QJsonValue::Null);
        showWindow(*window);
        focusWindow(*window);
    }
}

void Tray::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Trigger is the primary click, reported on release; the context menu opens by itself.
    if (reason != QSystemTrayIcon::Trigger)
        return;
    if (QWindow* window = m_handlers.mainWindow()) {
        showWindow(*window);
        focusWindow(*window);
    }
}

} // namespace corvane::shell
