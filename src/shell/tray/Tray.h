#pragma once

// Tray: the tray icon and its menu of seven plain items. The items are created in the order quit,
// show, scan, pause, pause_5min, pause_1hr, settings and shown in the order show ... quit. The menu
// opens on the secondary click only; a primary click (on release) shows and focuses the window.
// What an item does is in `chooseItem`; items that concern the window do nothing when there is none.

#include "shell/platform/WindowControl.h"

#include <QIcon>
#include <QJsonValue>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace corvane::shell {

namespace TRAY_ITEMS {
inline const QString SHOW = QStringLiteral("show");
inline const QString SCAN = QStringLiteral("scan");
inline const QString PAUSE = QStringLiteral("pause");
inline const QString PAUSE_5MIN = QStringLiteral("pause_5min");
inline const QString PAUSE_1HR = QStringLiteral("pause_1hr");
inline const QString SETTINGS = QStringLiteral("settings");
inline const QString QUIT = QStringLiteral("quit");
} // namespace TRAY_ITEMS

struct TrayHandlers
{
    WindowLookup mainWindow;
    std::function<void(const QString& event, const QJsonValue& payload)> emitEvent;
    std::function<void()> quit;
};

class Tray final : public QObject
{
    Q_OBJECT

public:
    Tray(const QIcon& icon, TrayHandlers handlers, QObject* parent = nullptr);

    QSystemTrayIcon& icon() { return m_icon; }
    QMenu& menu() { return *m_menu; }

    // The menu handler: acts on one item id (compared exactly); any other id does nothing.
    void chooseItem(const QString& id);

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    TrayHandlers m_handlers;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon m_icon;
};

} // namespace corvane::shell
