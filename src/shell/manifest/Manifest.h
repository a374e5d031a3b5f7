#pragma once

// Manifest: the program's fixed description of itself (identity, windows, permission set, link
// scope: what the program reads, nothing more), compiled in as ":/manifest.json" and read once at
// start-up.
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
    bool create = true; // created at start-up (always hidden; the program shows it)
    QString title;
    int width = 0;
    int height = 0;
    int minWidth = 0;
    int minHeight = 0;
    std::optional<int> maxWidth;
    std::optional<int> maxHeight;
    bool center = false;
    bool focus = false;
    bool resizable = false;
    bool maximizable = false;
    bool minimizable = false;
    bool closable = false;
    bool decorations = false;
    bool alwaysOnTop = false;
    bool alwaysOnBottom = false;
};

struct Manifest
{
    QString productName;
    QString version;    // a semantic version
    QString identifier; // reverse-domain, ending in ".desktop"; names the per-user data directory
    std::vector<WindowConfig> windows;
    // The permissions of every capability whose windows include "main", in manifest order.
    QStringList permissions;
    QString linkScope; // a regular expression the whole address must match

    // The window with this label, or nullptr when there is none.
    const WindowConfig* window(QStringView label) const;

    static core::Outcome<Manifest> parse(const QByteArray& json);
    static core::Outcome<Manifest> load(const QString& path = QStringLiteral(":/manifest.json"));
};

} // namespace corvane::shell
