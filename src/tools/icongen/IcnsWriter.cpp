/*
 * Packs PNG images into the bytes of one macOS icon file. `build` checks the requested sides, then
 * walks the type table, rendering and encoding an image for each matching type, and finally puts
 * the file header before the collected elements. The output therefore follows the table's order,
 * not that of `sides`, and a duplicate side adds nothing.
 */
#include "tools/icongen/IcnsWriter.h"

#include "tools/icongen/PngData.h"

#include <QtEndian>

#include <algorithm>

namespace corvane::icongen {

namespace {

// Four bytes of magic or type plus four of length, for the file and each element alike.
constexpr int HEADER_SIZE = 8;

void appendBe32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

const QList<IcnsWriter::ElementType>& IcnsWriter::elementTypes()
{
    // The types the system's own icon tools write; 16 and 32 at 1x need macOS 10.7, the 2x types
    // 10.8, well below the bundle's minimum.
    static const QList<ElementType> types = {
        { "icp4", 16 },  { "icp5", 32 },  { "ic11", 32 },  { "ic12", 64 },  { "ic07", 128 },
        { "ic08", 256 }, { "ic13", 256 }, { "ic09", 512 }, { "ic14", 512 }, { "ic10", 1024 },
    };
    return types;
}

QByteArray IcnsWriter::build(const QList<int>& sides, const std::function<QImage(int)>& render, QString* error)
{
    // Checked first, because the loop below would silently skip an unknown side.
    for (int side : sides) {
        const bool known = std::any_of(elementTypes().begin(), elementTypes().end(),
                                       [side](const ElementType& type) { return type.side == side; });
        if (!known) {
            *error = QStringLiteral("no PNG icon element is %1 pixels a side").arg(side);
            return {};
        }
    }

    QByteArray body;
    for (const ElementType& type : elementTypes()) {
        if (!sides.contains(type.side)) {
            continue;
        }
        // Rendering runs once per type, so side 32 is drawn twice.
        const QByteArray png = PngData::encode(render(type.side));
        if (png.isEmpty()) {
            *error = QStringLiteral("cannot encode the %1-pixel image as PNG").arg(type.side);
            return {};
        }
        body.append(type.code, 4);
        // A 1000-byte PNG is recorded as 1008.
        appendBe32(body, static_cast<quint32>(HEADER_SIZE + png.size()));
        body.append(png);
    }

    QByteArray out("icns");
    appendBe32(out, static_cast<quint32>(HEADER_SIZE + body.size()));
    out.append(body);
    return out;
}

} // namespace corvane::icongen
