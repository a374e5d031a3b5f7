/*
 * Turns two PNG resource paths into icons; both icon builders call the path functions, so a
 * renamed image changes its path there.
 */
#include "shell/icons/AppIcon.h"

namespace corvane::shell {

QString AppIcon::smallPath()
{
    return QStringLiteral(":/icons/corvane-32.png");
}

QString AppIcon::largePath()
{
    return QStringLiteral(":/icons/corvane-256.png");
}

QIcon AppIcon::trayIcon()
{
    return QIcon(smallPath());
}

QIcon AppIcon::windowIcon()
{
    QIcon icon;
    icon.addFile(smallPath());
    icon.addFile(largePath());
    return icon;
}

} // namespace corvane::shell
