/*
 * Packs images into a Windows icon file: a header, a table of fixed-size entries, then the PNG
 * streams. `build` encodes all images before writing, because each entry needs its stream's length
 * and offset. Entries and streams keep the input order, and a failure returns an empty array with
 * `error` set.
 */
#include "tools/icongen/IcoWriter.h"

#include "tools/icongen/PngData.h"

#include <QtEndian>

namespace corvane::icongen {

namespace {

constexpr int HEADER_SIZE = 6;
// Four single bytes, two 16-bit and two 32-bit fields: 4 + 4 + 8.
constexpr int ENTRY_SIZE = 16;

void appendLe16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendLe32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// A side of 256 is stored as 0: the field is one byte.
char sideByte(int side)
{
    return static_cast<char>(side == IcoWriter::MAX_SIDE ? 0 : side);
}

} // namespace

QByteArray IcoWriter::build(const QList<QImage>& images, QString* error)
{
    // The header stores the count in 16 bits.
    if (images.isEmpty() || images.size() > 0xffff) {
        *error = QStringLiteral("an icon file needs between 1 and 65535 images");
        return {};
    }
    QList<QByteArray> streams;
    for (const QImage& image : images) {
        // Keeps both sides within what `sideByte` can store.
        if (image.isNull() || image.width() > MAX_SIDE || image.height() > MAX_SIDE) {
            *error = QStringLiteral("an icon file image must be between 1 and %1 pixels a side").arg(MAX_SIDE);
            return {};
        }
        QByteArray png = PngData::encode(image);
        if (png.isEmpty()) {
            *error = QStringLiteral("cannot encode a %1x%2 image as PNG").arg(image.width()).arg(image.height());
            return {};
        }
        streams.append(png);
    }

    QByteArray out;
    // A reserved zero, then type 1 for an icon, then the count.
    appendLe16(out, 0);
    appendLe16(out, 1);
    appendLe16(out, static_cast<quint16>(images.size()));
    // The first stream starts right after the table: with 3 images, at 6 + 16 * 3 = 54. If it has
    // 1000 bytes, the second starts at 1054.
    auto offset = static_cast<quint32>(HEADER_SIZE + ENTRY_SIZE * images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        out.append(sideByte(images[i].width()));
        out.append(sideByte(images[i].height()));
        out.append('\0');    // colours in the palette: none
        out.append('\0');    // reserved
        appendLe16(out, 1);  // colour planes
        appendLe16(out, 32); // bits per pixel
        const auto size = static_cast<quint32>(streams[i].size());
        appendLe32(out, size);
        appendLe32(out, offset);
        offset += size;
    }
    // Must follow the entries' order without padding, or the stored offsets would be wrong.
    for (const QByteArray& png : streams) {
        out.append(png);
    }
    return out;
}

} // namespace corvane::icongen
