#include "tools/icongen/IconRenderer.h"

#include <QPainter>

namespace corvane::icongen {

IconRenderer::IconRenderer(const QString& svgPath)
    : m_renderer(svgPath)
{
    m_renderer.setAspectRatioMode(Qt::KeepAspectRatio);
}

bool IconRenderer::isValid() const
{
    return m_renderer.isValid();
}

QImage IconRenderer::render(int size)
{
    // Painting happens in the premultiplied format, the one QPainter blends fastest and most exactly.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_renderer.render(&painter, QRectF(0, 0, size, size));
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace corvane::icongen
