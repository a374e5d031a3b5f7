#pragma once

// PngData: the PNG stream of an image, the one encoding every icon file written here embeds.
// Images with an alpha channel come out as 8-bit RGBA (PNG colour type 6).

#include <QByteArray>
#include <QImage>

namespace corvane::icongen {

class PngData
{
public:
    // An empty array when the image cannot be encoded.
    static QByteArray encode(const QImage& image);
};

} // namespace corvane::icongen
