/*
 * Reads two lines out of a terminal and draws them in a small box with a cursor mark. A change of
 * the terminal starts a timer, or only sets m_stale while the widget is hidden; the timer,
 * showEvent() or a direct call then runs refresh(). That takes a fresh ShellPreviewLines and
 * repaints only if it differs from m_lines, the one copy paintEvent() draws from, so painting
 * never touches the terminal.
 */
#include "ui/session_card/shell_preview.h"

#include "core/sessions/session_tab.h"
#include "core/terminal/terminal.h"
#include "ui/appearance/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <cmath>

namespace mirun::ui {
namespace {

const QColor boxFill(0x0C, 0x0F, 0x11);
const QColor boxBorder(0x54, 0x5A, 0x60);
const QColor shellText(0x73, 0xEA, 0xC0);
const QColor cursorLight(0xF7, 0xF3, 0xEB);
const QColor cursorDark(0x10, 0x13, 0x16);
constexpr qreal borderWidth = 0.8;
constexpr qreal cornerRadius = 8;
constexpr int minimumBoxHeight = 64;
constexpr qreal fontSize = 13;
constexpr qreal lineHeightFactor = 1.38;
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 10;
constexpr qreal blockWidth = 7.5;
constexpr qreal blockHeight = 13;

// Text made only of white space comes back empty, and paintEvent() then leaves out the upper line.
// The text before the cursor is not trimmed, because its width sets the cursor's place.
QString withoutTrailingSpace(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

// Text that fits comes back unchanged; paintEvent() relies on this to tell whether the part before
// the cursor was cut.
QString elided(const QFontMetricsF& metrics, const QString& text, qreal width)
{
    return metrics.horizontalAdvance(text) <= width
               ? text
               : metrics.elidedText(text, Qt::ElideRight, width);
}

} // namespace

ShellPreviewLines ShellPreviewLines::read(const Terminal& terminal, bool online)
{
    ShellPreviewLines lines;
    const Buffer& buffer = terminal.buffer();
    const Row row = terminal.cursorAbsoluteRow();
    const Column cursor = terminal.cursorColumn();
    const Column end{buffer.columns()};
    if (row.value > 0 && row.value <= buffer.lineCount())
        lines.above = withoutTrailingSpace(buffer.line(Row{row.value - 1}).text(Column{0}, end));
    if (row.value < 0 || row.value >= buffer.lineCount())
        return lines;

    const Line& line = buffer.line(row);
    lines.beforeCursor = line.text(Column{0}, cursor);
    const QString rest = line.text(cursor, end);
    if (!online || !terminal.cursorVisible()) {
        lines.afterCursor = rest;
        return lines;
    }
    if (rest.isEmpty()) {
        lines.mark = Mark::block;
        return lines;
    }
    // A visible character may take several UTF-16 units, such as a letter with a combining accent,
    // and must not be split. For "ls" the boundary is 1, giving "l" under the cursor and "s" after
    // it. Without a boundary the result is -1, so one unit is taken.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
    const qsizetype next = graphemes.toNextBoundary();
    const qsizetype split = next > 0 ? next : 1;
    lines.mark = Mark::inverted;
    lines.underCursor = rest.left(split);
    lines.afterCursor = rest.mid(split);
    return lines;
}

ShellPreview::ShellPreview(SessionTab* tab, QWidget* parent)
    : QWidget(parent)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("shellPreview"));
    setAccessibleName(QStringLiteral("Shell preview"));
    setFont(AppTheme::monoFont(fontSize));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_throttle.setSingleShot(true);
    m_throttle.setInterval(refreshIntervalMs);
    connect(&m_throttle, &QTimer::timeout, this, &ShellPreview::refresh);
    if (tab)
        connect(&tab->terminal().terminal(), &Terminal::changed, this,
                &ShellPreview::terminalChanged);
    refresh();
}

void ShellPreview::setTextScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_textScale))
        return;
    m_textScale = scale;
    update();
}

void ShellPreview::terminalChanged()
{
    // A hidden preview only notes that it is behind; it reads the terminal once it is shown.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    // A running timer is not restarted. Otherwise steady output would keep pushing the read back;
    // this way it happens about every 120 ms.
    if (!m_throttle.isActive())
        m_throttle.start();
}

void ShellPreview::refresh()
{
    // A direct call also covers any pending read, so the timer need not fire again for it.
    m_throttle.stop();
    m_stale = false;
    ShellPreviewLines lines;
    if (m_tab)
        lines = ShellPreviewLines::read(m_tab->terminal().terminal(),
                                        m_tab->status() == SessionStatus::online);
    if (lines == m_lines)
        return;
    m_lines = lines;
    setAccessibleDescription(m_lines.above.isEmpty()
                                 ? m_lines.cursorLine()
                                 : m_lines.above + QLatin1Char('\n') + m_lines.cursorLine());
    update();
}

void ShellPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale)
        refresh();
}

int ShellPreview::lineStep() const
{
    return int(std::ceil(fontSize * lineHeightFactor * m_textScale));
}

QSize ShellPreview::sizeHint() const
{
    // At scale 1 a line step is 13 * 1.38 = 17.94, rounded up to 18, and 20 + 36 = 56 gives way to
    // the minimum of 64. At 1.5 the step is 27 and the height 74.
    return {320, qMax(minimumBoxHeight, 2 * verticalPadding + 2 * lineStep())};
}

QSize ShellPreview::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void ShellPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = borderWidth / 2;
    painter.setPen(QPen(boxBorder, borderWidth));
    painter.setBrush(boxFill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius,
                            cornerRadius);

    const QFontMetricsF metrics(font());
    const int step = lineStep();
    const qreal available = width() - 2.0 * horizontalPadding;
    const qreal textBlock = 2.0 * step;
    // Centres two lines, but never starts above the padding: a height of 64 with a step of 18
    // gives 14.
    qreal top = qMax<qreal>(verticalPadding, (height() - textBlock) / 2);
    const qreal baselineInLine = (step - metrics.height()) / 2 + metrics.ascent();
    painter.setFont(font());
    painter.setPen(shellText);

    if (!m_lines.above.isEmpty()) {
        painter.drawText(QPointF(horizontalPadding, top + baselineInLine),
                         elided(metrics, m_lines.above, available));
        top += step;
    }

    qreal x = horizontalPadding;
    const qreal right = horizontalPadding + available;
    const qreal baseline = top + baselineInLine;
    const QString before = elided(metrics, m_lines.beforeCursor, available);
    painter.drawText(QPointF(x, baseline), before);
    // The text before the cursor was cut, so the cursor lies beyond the right edge and nothing
    // after it can be placed.
    if (before != m_lines.beforeCursor)
        return;
    x += metrics.horizontalAdvance(before);

    switch (m_lines.mark) {
    case ShellPreviewLines::Mark::none:
        break;
    case ShellPreviewLines::Mark::block: {
        const qreal w = blockWidth * m_textScale;
        const qreal h = blockHeight * m_textScale;
        if (x + w <= right + 1)
            painter.fillRect(QRectF(x, top + (step - h) / 2, w, h), cursorLight);
        return;
    }
    case ShellPreviewLines::Mark::inverted: {
        const qreal w = metrics.horizontalAdvance(m_lines.underCursor);
        // A character that does not fit ends the line here, since the text after it would lie
        // further right still. The extra pixel is slack for fractional widths.
        if (x + w > right + 1)
            return;
        const qreal h = metrics.height();
        painter.fillRect(QRectF(x, top + (step - h) / 2, w, h), cursorLight);
        painter.setPen(cursorDark);
        painter.drawText(QPointF(x, baseline), m_lines.underCursor);
        painter.setPen(shellText);
        x += w;
        break;
    }
    }
    if (!m_lines.afterCursor.isEmpty() && x < right)
        painter.drawText(QPointF(x, baseline), elided(metrics, m_lines.afterCursor, right - x));
}

} // namespace mirun::ui
