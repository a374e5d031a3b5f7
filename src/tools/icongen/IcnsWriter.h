#pragma once

// IcnsWriter: builds a macOS icon file of PNG elements. Layout, big-endian: the magic "icns" and the
// file's total length, then one element per image: a four-character type, the element's length
// (its 8-byte header included) and the PNG stream. The type says the pixel size and scale, so one
// rendered size can serve two types (a 32-pixel image is both "icp5", 32 at 1x, and "ic11", 16 at
// 2x). Only types that carry PNG data are written.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace corvane::icongen {

class IcnsWriter
{
public:
    struct ElementType
    {
        const char* code; // four characters
        int side;         // pixels
    };

    // Every PNG element type, smallest first.
    static const QList<ElementType>& elementTypes();

    // The file's bytes, with one element for each type whose side is in `sides`, drawn by `render`.
    // Empty, with *error set, when a side has no element type or an image fails to encode.
    static QByteArray build(const QList<int>& sides, const std::function<QImage(int)>& render, QString* error);
};

} // namespace corvane::icongen
