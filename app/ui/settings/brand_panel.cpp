/*
 * Works out where a brand symbol, word mark and tagline sit for a given width, then paints them
 * over a themed, rounded backdrop. One function, layoutFor, turns a width into a scale and a stack
 * of rectangles. The height calculation, both size hints and the painting go through it, so the
 * height asked of the parent layout matches what is drawn. Nothing is cached: theme colours and
 * geometry are read afresh on each paint.
 */
#include "ui/settings/brand_panel.h"

#include "ui/appearance/app_theme.h"
#include "ui/brand_art/brand_painter.h"
#include "ui/brand_art/brand_paths.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace mirun::ui {
namespace {

constexpr qreal referenceWidth = 360;
constexpr qreal radius = 11;

// Pixel sizes must be whole and positive, so the size is rounded and kept at 1 or more: 20 scaled
// for a panel 300 wide is 16.67, which becomes 17.
QFont taglineFont(qreal size)
{
    QFont font = AppTheme::uiFont(size, QFont::DemiBold);
    font.setPixelSize(std::max(1, int(std::lround(size))));
    return font;
}

} // namespace

BrandPanel::BrandPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("brandPanel"));
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Sizes stop shrinking below a width of 270 (360 * 0.75) and stop growing above 468 (360 * 1.3).
qreal BrandPanel::scaleFor(qreal width)
{
    return std::clamp(width / referenceWidth, 0.75, 1.3);
}

// Stacks the parts downwards with a running y, each gap scaled too. At 360 wide the symbol starts
// at (24, 32) and is 86 wide, and the tagline box is 360 - 48 = 312 wide.
BrandPanel::Layout BrandPanel::layoutFor(qreal width)
{
    const qreal s = scaleFor(width);
    const QSizeF symbolDesign = brandDesignSize(BrandPart::symbol);
    const QSizeF wordDesign = brandDesignSize(BrandPart::wordmark);
    Layout layout;
    layout.scale = s;
    layout.taglineFontSize = 20 * s;
    const qreal left = 24 * s;
    qreal y = 32 * s;
    const qreal symbolWidth = 86 * s;
    // The height follows from the artwork's own proportions, so scaling never distorts it.
    layout.symbol =
        QRectF(left, y, symbolWidth, symbolWidth * symbolDesign.height() / symbolDesign.width());
    y = layout.symbol.bottom() + 17 * s;
    const qreal wordWidth = 158 * s;
    layout.wordmark =
        QRectF(left, y, wordWidth, wordWidth * wordDesign.height() / wordDesign.width());
    y = layout.wordmark.bottom() + 5 * s;
    // Measured with the same rounded font that paintEvent sets, so the box fits the line as drawn.
    const QFontMetricsF metrics(taglineFont(layout.taglineFontSize));
    // Below a width of 36 the two margins (18 each at the lowest scale) would leave a negative
    // width.
    layout.tagline = QRectF(left, y, std::max(0.0, width - 2 * left), metrics.height());
    layout.height = layout.tagline.bottom() + 26 * s;
    return layout;
}

int BrandPanel::heightForWidth(int width) const
{
    // Rounded up so that a fractional height does not cut off the bottom margin.
    return int(std::ceil(layoutFor(width).height));
}

QSize BrandPanel::sizeHint() const
{
    return {int(referenceWidth), heightForWidth(int(referenceWidth))};
}

QSize BrandPanel::minimumSizeHint() const
{
    return {200, heightForWidth(200)};
}

void BrandPanel::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = appTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    // Clips both the fill and the backdrop, leaving the corners outside the rounded shape
    // unpainted.
    painter.setClipPath(shape);
    painter.fillRect(rect(), QColor::fromRgba(theme.palette.panel));
    BrandBackdrop().paint(painter, QSizeF(size()));

    const Layout layout = layoutFor(width());
    for (const auto& [part, box] : {std::pair{BrandPart::symbol, layout.symbol},
                                    std::pair{BrandPart::wordmark, layout.wordmark}}) {
        // Each part paints from its own origin, so the shift to its box is undone before the next
        // one.
        painter.save();
        painter.translate(box.topLeft());
        BrandPainter(part).paint(painter, box.size());
        painter.restore();
    }
    painter.setFont(taglineFont(layout.taglineFontSize));
    painter.setPen(QColor::fromRgba(theme.palette.text));
    painter.drawText(layout.tagline, Qt::AlignLeft | Qt::AlignVCenter, tagline);

    // The clip follows the panel's edge and would trim the outline. The 0.4 inset is half the
    // pen's width, which keeps the whole stroke inside the widget.
    painter.setClipping(false);
    painter.setPen(QPen(QColor::fromRgba(theme.palette.outline), 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), radius, radius);
}

} // namespace mirun::ui
