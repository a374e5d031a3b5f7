#include "tools/icongen/PngData.h"

#include <QBuffer>
#include <QImageWriter>

namespace corvane::icongen {

QByteArray PngData::encode(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Icons are written once and read many times: take the smallest stream. For PNG, Qt maps quality
    // 0 to zlib's strongest level (setCompression counts the other way, and 9 is nearly none).
    writer.setQuality(0);
    if (!writer.write(image)) {
        return {};
    }
    return bytes;
}

} // namespace corvane::icongen
