/*
 * Draws a prompt glyph from vector strokes, as a widget and as an icon. Both go through the static
 * ShellGlyph::paint(), which keeps no state, so other widgets can also call it with their own
 * painter.
 */
#include "ui/terminal_screen/shell_glyph.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace mirun::ui {
namespace {

constexpr qreal strokeWidth = 1.65;

// Draws at any size the icon is asked for, keeping the glyph's proportions and centring its box.
class ShellGlyphIconEngine : public QIconEngine {
public:
    explicit ShellGlyphIconEngine(QColor colour)
        : m_colour(std::move(colour))
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor colour = m_colour;
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.38);
        // The smaller ratio makes the whole box fit. In a 40 by 40 rectangle the scale is min(2,
        // 2.1) = 2, so the glyph box is 40 by 38 and starts 1 down.
        const qreal scale = qMin(rect.width() / qreal(ShellGlyph::boxSize.width()),
                                 rect.height() / qreal(ShellGlyph::boxSize.height()));
        const QPointF origin(rect.x() + (rect.width() - ShellGlyph::boxSize.width() * scale) / 2,
                             rect.y() + (rect.height() - ShellGlyph::boxSize.height() * scale) / 2);
        ShellGlyph::paint(*painter, origin, colour, scale);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap image(size);
        // A new pixmap's content is undefined until it is filled.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return image;
    }

    QIconEngine* clone() const override { return new ShellGlyphIconEngine(m_colour); }

private:
    QColor m_colour;
};

} // namespace

ShellGlyph::ShellGlyph(QColor colour, QWidget* parent)
    : QWidget(parent)
    , m_colour(std::move(colour))
{
    setFixedSize(boxSize);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ShellGlyph::setColour(const QColor& colour)
{
    if (m_colour == colour)
        return;
    m_colour = colour;
    update();
}

void ShellGlyph::paint(QPainter& painter, QPointF origin, const QColor& colour, qreal scale)
{
    QPainterPath path;
    path.moveTo(2, 3);
    path.lineTo(8, 9);
    path.lineTo(2, 15);
    path.moveTo(10, 16);
    path.lineTo(18, 16);

    // The painter belongs to the caller, which may go on drawing, so its transform, pen and brush
    // are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving before scaling keeps origin in the caller's units. The pen scales too: at scale 2 the
    // stroke is 3.3 wide.
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.setPen(QPen(colour, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

QIcon ShellGlyph::icon(QColor colour)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new ShellGlyphIconEngine(std::move(colour)));
}

void ShellGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), m_colour);
}

} // namespace mirun::ui
