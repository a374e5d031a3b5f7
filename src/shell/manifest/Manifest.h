#pragma once

// Manifest: the program's fixed description of itself (identity, windows, content security policy,
// permission set, link scope, bundle), compiled in as ":/manifest.json" and read once at start-up.
//
// Parsing is strict: a required member that is missing or of the wrong type fails the whole
// manifest with a message naming the member by its path ("windows[0].minWidth"). Members the
// program does not use are ignored. A manifest without a "main" window is valid.

#include "core/async/Outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace corvane::shell {

// One window entry. Sizes are logical pixels.
struct WindowConfig
{
    QString label;
    bool create = true; // created at start-up
    QString url;        // the content, relative to the embedded files ("index.html")
    QString title;
    int width = 0;
    int height = 0;
    int minWidth = 0;
    int minHeight = 0;
    std::optional<int> maxWidth;
    std::optional<int> maxHeight;
    bool center = false;
    bool visible = false;
    bool focus = false;
    bool resizable = false;
    bool maximizable = false;
    bool minimizable = false;
    bool closable = false;
    bool fullscreen = false;
    bool maximized = false;
    bool decorations = false;
    bool transparent = false;
    bool shadow = false;
    bool alwaysOnTop = false;
    bool alwaysOnBottom = false;
    bool visibleOnAllWorkspaces = false;
    bool contentProtected = false;
    bool skipTaskbar = false;
    bool acceptFirstMouse = false;
    bool dragDropEnabled = false;
    bool zoomHotkeysEnabled = false;
};

struct PackageInfo
{
    QString displayName;
    QString version;
    QStringList authors;
    QString description;
    QString packageName;
};

// One directive of the content security policy: its name and its sources, in manifest order.
struct CspDirective
{
    QString name;
    QStringList sources;
};

struct Manifest
{
    QString productName;
    QString version;    // a semantic version
    QString identifier; // reverse-domain, ending in ".desktop"; names the per-user data directory
    PackageInfo package;
    std::vector<WindowConfig> windows;
    std::vector<CspDirective> csp; // in manifest order
    // The permissions of every capability whose windows include "main", in manifest order.
    QStringList permissions;
    QString linkScope; // a regular expression the whole address must match
    QStringList bundleIcons;
    QString minimumSystemVersion;

    // The window with this label, or nullptr when there is none.
    const WindowConfig* window(QStringView label) const;

    // "default-src 'self'; img-src 'self' data: https:; ..." in manifest order.
    QString contentSecurityPolicy() const;

    static core::Outcome<Manifest> parse(const QByteArray& json);
    static core::Outcome<Manifest> load(const QString& path = QStringLiteral(":/manifest.json"));
};

} // namespace corvane::shell
