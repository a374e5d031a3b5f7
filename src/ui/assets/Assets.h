#pragma once

// The font and the icons the pages use, embedded in the program: nothing is fetched at run time.
//
// - registerFonts() adds the five Outfit weights (300 to 700). Their files name the family
//   "Outfit Thin", so "Outfit" is made to stand for it; the pages ask for "Outfit" and a weight.
// - LucideIconProvider draws "image://lucide/<name>?color=<colour>" at the size the page asks for:
//   the icon's line drawing with its stroke in that colour (the files draw in "currentColor").
//   An icon that is not embedded draws nothing.

#include <QQuickImageProvider>
#include <QString>

namespace corvane::ui {

// The family the pages name; false when the embedded font files could not be loaded.
inline const QString BODY_FONT = QStringLiteral("Outfit");
bool registerFonts();

class LucideIconProvider final : public QQuickImageProvider
{
public:
    LucideIconProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace corvane::ui
