#pragma once

#include "ui/brand_art/brand_paths.h"

#include <QSizeF>

class QPainter;

namespace mirun::ui {

// Paints one brand part scaled uniformly to a box width.
class BrandPainter {
public:
    explicit BrandPainter(BrandPart part)
        : m_part(part)
    {}

    BrandPart part() const { return m_part; }
    void paint(QPainter& painter, const QSizeF& size) const;
    // Only a change of part changes the picture.
    bool shouldRepaint(const BrandPainter& previous) const { return previous.m_part != m_part; }

private:
    BrandPart m_part;
};

// The about page's brand panel: halftone glow dots and the outlined backdrop glyph.
class BrandBackdrop {
public:
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const BrandBackdrop&) const { return false; }
};

} // namespace mirun::ui
