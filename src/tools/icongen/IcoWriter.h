#pragma once

// IcoWriter: builds a Windows icon file whose every entry is a PNG stream. Layout, little-endian:
// a 6-byte directory header (0, type 1, entry count), one 16-byte directory entry per image (width
// and height as bytes, 0 meaning 256; 0 colours; 1 plane; 32 bits per pixel; data size; data offset),
// then the PNG streams in entry order. Sides above 256 pixels cannot be expressed and are refused.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace corvane::icongen {

class IcoWriter
{
public:
    static constexpr int MAX_SIDE = 256;

    // The file's bytes; empty, with *error set, when an image is empty, larger than MAX_SIDE or fails
    // to encode, or when there are no images.
    static QByteArray build(const QList<QImage>& images, QString* error);
};

} // namespace corvane::icongen
