/*
 * Draws the flat chrome buttons and their divider by hand in the current theme's colours. The size
 * hint and paintEvent add up the same icon, gap and label widths, so a button laid out at its hint
 * has room for what is painted. Compactness and selection are set from outside: the first changes
 * the hint and so asks for a new layout, the second only repaints.
 */
#include "ui/terminal_screen/chrome_button.h"

#include "ui/appearance/app_theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace mirun::ui {

ChromeButton::ChromeButton(QIcon icon, int iconSize, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(std::move(icon))
    , m_iconSize(iconSize)
    , m_label(label)
{
    setCursor(Qt::PointingHandCursor);
    // Keys belong to the terminal: pressing a chrome button never takes them away from it.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(label);
    setFont(labelFont());
}

QFont ChromeButton::labelFont()
{
    return AppTheme::uiFont(15, QFont::Medium);
}

int ChromeButton::labelledWidth(int iconSize, const QString& label)
{
    const int width = 2 * labelledSidePadding + iconSize + iconLabelGap +
                      QFontMetrics(labelFont()).horizontalAdvance(label);
    return qMax(minimumSide, width);
}

void ChromeButton::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    updateGeometry();
    update();
}

void ChromeButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

// A compact button with a 22 icon needs 2 * 8 + 22 = 38 and is raised to the minimum of 40.
QSize ChromeButton::sizeHint() const
{
    int width = 2 * sidePadding() + m_iconSize;
    if (showsLabel())
        width += iconLabelGap + QFontMetrics(font()).horizontalAdvance(m_label);
    return {qMax(minimumSide, width), minimumSide};
}

void ChromeButton::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = appTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover and press share one fill; selection takes precedence over both.
    if (m_selected || isDown() || underMouse()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        QColor fill = QColor::fromRgba(m_selected ? theme.scheme.surfaceContainerHighest
                                                  : theme.scheme.surfaceContainerHigh);
        painter.fillPath(shape, fill);
    }
    // The NoFocus policy stops clicks and Tab from giving focus, but not a setFocus() call, so the
    // ring appears only after such a call.
    if (hasFocus()) {
        painter.setPen(QPen(QColor::fromRgba(theme.palette.accent), 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    }

    QColor foreground = QColor::fromRgba(theme.palette.text);
    // This fades the label only; the icon is dimmed through its Disabled mode below.
    if (!isEnabled())
        foreground.setAlphaF(0.38);
    const int contentWidth =
        showsLabel() ? m_iconSize + iconLabelGap + QFontMetrics(font()).horizontalAdvance(m_label)
                     : m_iconSize;
    // Icon and label are centred as one block: in a width of 125 with 89 of content, x starts at
    // 18.
    int x = (width() - contentWidth) / 2;
    const QRect iconRect(x, (height() - m_iconSize) / 2, m_iconSize, m_iconSize);
    m_icon.paint(&painter, iconRect, Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled);
    if (showsLabel()) {
        x += m_iconSize + iconLabelGap;
        painter.setPen(foreground);
        painter.setFont(font());
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         m_label);
    }
}

ChromeDivider::ChromeDivider(QWidget* parent)
    : QWidget(parent)
{
    // 15 wide in total; paintEvent draws the line at x = 7, so the two must change together.
    setFixedSize(1 + 2 * 7, 23);
}

void ChromeDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(7, 0, 1, height()), QColor::fromRgba(appTheme().palette.divider));
}

} // namespace mirun::ui
