/*
 * Draws a checkable button as a full-width row, with text on the left and a switch on the right.
 * Checking, clicking and keys come from QAbstractButton; this code supplies the sizes and the
 * painting. A row with a subtitle has a height that depends on its width, and subtitleHeight
 * serves both the layout and the painting so that they agree on where the text wraps.
 */
#include "ui/host_form/switch_row.h"

#include "ui/appearance/app_theme.h"

#include <QPainter>

namespace mirun::ui {
namespace {

// Used three times across the row: before the text, between text and switch, and after the switch.
// The width sums below and paintEvent must keep the same count.
constexpr int sidePadding = 16;
constexpr QSize trackSize(46, 26);
constexpr int thumbInset = 4;
constexpr int singleLineHeight = 56;
constexpr int withSubtitleHeight = 68;
constexpr int verticalPadding = 12;

QFont titleFont()
{
    return AppTheme::uiFont(15, QFont::Medium);
}

QFont subtitleFont()
{
    return AppTheme::uiFont(13);
}

} // namespace

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent)
    , m_title(title)
    , m_subtitle(subtitle)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Repaints the row when the pointer enters or leaves, which the underMouse tint in paintEvent
    // relies on.
    setAttribute(Qt::WA_Hover);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setText(title);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!m_subtitle.isEmpty()) {
        // Fixed would hold the row at one line of subtitle.
        policy.setVerticalPolicy(QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
    }
    setSizePolicy(policy);
}

QSize SwitchRow::sizeHint() const
{
    const int titleWidth = QFontMetrics(titleFont()).horizontalAdvance(m_title);
    const int subtitleWidth = QFontMetrics(subtitleFont()).horizontalAdvance(m_subtitle);
    const int width = sidePadding * 3 + std::max(titleWidth, subtitleWidth) + trackSize.width();
    return {width, m_subtitle.isEmpty() ? singleLineHeight : withSubtitleHeight};
}

QSize SwitchRow::minimumSizeHint() const
{
    // Leaves 80 pixels for text: 48 of padding, 46 of track and 80 give 174. A longer title is
    // elided, and a longer subtitle wraps.
    return {sidePadding * 3 + trackSize.width() + 80, sizeHint().height()};
}

bool SwitchRow::hasHeightForWidth() const
{
    return !m_subtitle.isEmpty();
}

int SwitchRow::heightForWidth(int width) const
{
    if (m_subtitle.isEmpty())
        return singleLineHeight;
    // The 2 is the gap between title and subtitle, and paintEvent adds the same gap.
    const int block = QFontMetrics(titleFont()).height() + 2 + subtitleHeight(width);
    // With a title 18 high and a subtitle wrapped to 36, the block is 56 and the row 80; a shorter
    // block still gets 68.
    return std::max(withSubtitleHeight, block + 2 * verticalPadding);
}

int SwitchRow::subtitleHeight(int width) const
{
    // Must equal the text box width in paintEvent: a row 300 wide gives 300 - 48 - 46 = 206 in
    // both. The lower bound of 1 keeps the rectangle valid in a very narrow row.
    const int textWidth = std::max(1, width - sidePadding * 3 - trackSize.width());
    return QFontMetrics(subtitleFont())
        .boundingRect(QRect(0, 0, textWidth, QWIDGETSIZE_MAX), Qt::TextWordWrap, m_subtitle)
        .height();
}

void SwitchRow::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = appTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both tints are white with a low alpha, and the pressed one is twice as strong as the hover
    // one.
    if (underMouse() || isDown())
        painter.fillRect(rect(), QColor::fromRgba(isDown() ? 0x14FFFFFF : 0x0AFFFFFF));

    const QRectF track(width() - sidePadding - trackSize.width(),
                       (height() - trackSize.height()) / 2.0, trackSize.width(),
                       trackSize.height());
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    if (hasFocus()) {
        painter.setPen(QPen(QColor::fromRgba(theme.palette.accent), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring lies 3.5 outside the track, and its radius grows by as much, so the gap stays
        // even round the ends.
        painter.drawRoundedRect(track.adjusted(-3.5, -3.5, 3.5, 3.5), radius + 3.5, radius + 3.5);
    }
    painter.setPen(on ? Qt::NoPen : QPen(QColor::fromRgba(theme.palette.outline), 1.5));
    painter.setBrush(
        QColor::fromRgba(on ? theme.palette.accent : theme.scheme.surfaceContainerHighest));
    // The inset is half the 1.5 pen, which keeps the outline inside the track's bounds.
    painter.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    // The thumb is 26 - 8 = 18 across when on and 26 - 12 = 14 when off. The off thumb is inset by
    // 6 instead of 4, from the left as well as from top and bottom.
    const qreal thumb =
        on ? track.height() - 2 * thumbInset : track.height() - 2 * (thumbInset + 2);
    const qreal thumbX = on ? track.right() - thumbInset - thumb : track.left() + thumbInset + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(on ? theme.palette.onAccent : theme.palette.mutedText));
    painter.drawEllipse(QRectF(thumbX, track.center().y() - thumb / 2, thumb, thumb));

    const int textRight = int(track.left()) - sidePadding;
    const QRect textBox(sidePadding, 0, textRight - sidePadding, height());
    const QFontMetrics titleMetrics(titleFont());
    const int subtitleBox = m_subtitle.isEmpty() ? 0 : subtitleHeight(width());
    const int block = titleMetrics.height() + (m_subtitle.isEmpty() ? 0 : 2 + subtitleBox);
    // Title and subtitle are centred as one block, so the title sits higher when there is a
    // subtitle.
    int y = (height() - block) / 2;
    painter.setFont(titleFont());
    painter.setPen(QColor::fromRgba(isEnabled() ? theme.palette.text : theme.palette.mutedText));
    painter.drawText(QRect(textBox.left(), y, textBox.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, textBox.width()));
    if (m_subtitle.isEmpty())
        return;
    y += titleMetrics.height() + 2;
    painter.setFont(subtitleFont());
    painter.setPen(QColor::fromRgba(theme.palette.mutedText));
    painter.drawText(QRect(textBox.left(), y, textBox.width(), subtitleBox),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_subtitle);
}

} // namespace mirun::ui
