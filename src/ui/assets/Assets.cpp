/*
 * Loads the embedded font files into Qt's application fonts and turns icon requests into images.
 * An icon id is split into name and colour, the name is checked, and the SVG text is recoloured
 * before it is parsed and painted. The provider adds no fields, so a request depends only on its
 * arguments and the resources.
 */
#include "ui/assets/Assets.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QUrlQuery>

namespace corvane::ui {

namespace {

constexpr int DEFAULT_ICON_PX = 24;

} // namespace

bool registerFonts()
{
    QString family;
    // Runs for 300, 400, 500, 600 and 700; the first file that fails ends the call, with the
    // earlier weights still registered.
    for (int weight = 300; weight <= 700; weight += 100) {
        const int id
            = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/outfit-latin-%1-normal.woff2").arg(weight));
        if (id < 0)
            return false;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            family = families.first();
    }
    if (family != BODY_FONT)
        QFont::insertSubstitution(BODY_FONT, family);
    return true;
}

LucideIconProvider::LucideIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage LucideIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    // Without a query this is -1, and left(-1) keeps the whole id as the name.
    const qsizetype query = id.indexOf(u'?');
    const QString name = id.left(query);
    const QString color = query < 0
        ? QStringLiteral("#000000")
        : QUrlQuery(id.mid(query + 1)).queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded);

    // Each side falls back on its own: a request of 48 by 0 gives 48 by 24.
    const QSize side(requestedSize.width() > 0 ? requestedSize.width() : DEFAULT_ICON_PX,
                     requestedSize.height() > 0 ? requestedSize.height() : DEFAULT_ICON_PX);
    if (size)
        *size = side;
    // Names are plain icon names: nothing else of the resources can be reached through them.
    static const QRegularExpression iconName(QStringLiteral("^[a-z0-9-]+$"));
    QFile file(QStringLiteral(":/icons/lucide/%1.svg").arg(name));
    if (!iconName.match(name).hasMatch() || !file.open(QIODevice::ReadOnly))
        return {};

    QByteArray svg = file.readAll();
    // Must come before the renderer is built, which parses these bytes at once.
    svg.replace("currentColor", color.toUtf8());
    QSvgRenderer renderer(svg);
    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

} // namespace corvane::ui
