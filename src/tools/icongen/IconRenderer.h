#pragma once

// IconRenderer: draws one SVG image into square RGBA raster images of any size. The image keeps its
// aspect ratio and is centred; what the SVG leaves unpainted stays fully transparent.

#include <QImage>
#include <QString>
#include <QSvgRenderer>

namespace corvane::icongen {

class IconRenderer
{
public:
    explicit IconRenderer(const QString& svgPath);

    // False when the file is missing or is not an SVG image that Qt can draw.
    bool isValid() const;

    // A size by size image in QImage::Format_ARGB32 (straight alpha, written to PNG as 8-bit RGBA).
    QImage render(int size);

private:
    QSvgRenderer m_renderer;
};

} // namespace corvane::icongen
