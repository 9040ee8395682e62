/*
 * Keeps a sideways scrolling row of session tabs in step with a SessionBook. setBook() reuses the
 * item of each tab that is still there, makes or drops the others, then numbers and places them in
 * the book's order. Clicks go out as selectRequested and closeRequested without changing the
 * strip's own selection, which follows when setBook() next runs. Bringing the active tab into view
 * is put off through scheduleReveal(), because the strip may not have its final width yet.
 */
#include "ui/terminal_screen/tab_strip.h"

#include "core/sessions/session_book.h"
#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/terminal_screen/session_presentation.h"
#include "ui/terminal_screen/shell_glyph.h"

#include <QEnterEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace mirun::ui {
namespace {

constexpr int itemPaddingLeft = 14;
constexpr int glyphTextGap = 8;
constexpr int closeSide = 28;
constexpr int closeIconSize = 16;
constexpr int itemPaddingRight = 7;
constexpr qreal underlineThickness = 2.5;
constexpr QRgb underlineColour = 0xFFFC5325;

const QString titleSeparator = QStringLiteral(" · ");

QFont itemFont(bool active)
{
    return AppTheme::uiFont(14, active ? QFont::DemiBold : QFont::Normal);
}

} // namespace

TabStripItem::TabStripItem(SessionTab* tab, QWidget* parent)
    : QAbstractButton(parent)
    , m_tab(tab)
    , m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("tabStripItem"));
    // Announced as a button; the active one as the selected (checked) one.
    setCheckable(true);
    // Keys belong to the terminal: a tab never holds them, so a Space meant for the shell
    // cannot switch tabs.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The fixed size must come before the close button is placed, since its position is worked out
    // from width() and height().
    setFixedSize(TabStrip::itemWidth, TabStrip::stripHeight);
    setAttribute(Qt::WA_Hover);

    m_close->setObjectName(QStringLiteral("tabStripClose"));
    m_close->setIcon(appIcon(AppIcon::close, QColor::fromRgba(appTheme().palette.mutedText)));
    m_close->setIconSize(QSize(closeIconSize, closeIconSize));
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setGeometry(width() - itemPaddingRight - closeSide, (height() - closeSide) / 2,
                         closeSide, closeSide);
    connect(m_close, &QToolButton::clicked, this, &TabStripItem::closeRequested);
}

// Number 2 and name "web" give the text "2 · web", while the tooltip puts the name before the
// authority. The check state serves accessibility; paintEvent() goes by m_active, because a click
// flips the check state of a checkable button by itself.
void TabStripItem::setContent(int number, const QString& name, const QString& authority,
                              bool active)
{
    setText(QString::number(number) + titleSeparator + name);
    setToolTip(name + titleSeparator + authority);
    setAccessibleName(text());
    setChecked(active);
    m_active = active;
    m_close->setToolTip(QStringLiteral("Close ") + name);
    m_close->setAccessibleName(QStringLiteral("Close ") + name);
    update();
}

// The hover fill in paintEvent() depends on underMouse(), so entering and leaving each ask for a
// repaint.
void TabStripItem::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void TabStripItem::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void TabStripItem::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = appTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An idle tab gets no fill, which lets the background painted by TabStrip show through.
    if (m_active)
        painter.fillRect(rect(), QColor::fromRgba(theme.scheme.surfaceContainer));
    else if (underMouse())
        painter.fillRect(rect(), QColor::fromRgba(theme.scheme.surfaceContainerHigh));
    // A hairline between neighbours.
    painter.fillRect(QRectF(width() - 1, 12, 1, height() - 24),
                     QColor::fromRgba(theme.palette.divider));

    const QColor foreground =
        QColor::fromRgba(m_active ? theme.palette.text : theme.palette.mutedText);
    const QPointF glyphOrigin(itemPaddingLeft, (height() - ShellGlyph::boxSize.height()) / 2.0);
    ShellGlyph::paint(painter, glyphOrigin, foreground);

    // The text starts at 14 + 20 + 8 = 42 and ends 4 short of the close button, so a long name is
    // elided before it runs under the button.
    const int textLeft = itemPaddingLeft + ShellGlyph::boxSize.width() + glyphTextGap;
    const QRect textBox(textLeft, 0, m_close->x() - 4 - textLeft, height());
    const QFont font = itemFont(m_active);
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, textBox.width()));

    if (hasFocus()) {
        painter.setPen(QPen(QColor::fromRgba(theme.palette.accent), 1));
        painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }
    if (m_active) {
        painter.fillRect(QRectF(0, height() - underlineThickness, width(), underlineThickness),
                         QColor::fromRgba(underlineColour));
    }
}

TabStrip::TabStrip(QWidget* parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
{
    setObjectName(QStringLiteral("tabStrip"));
    setAccessibleName(QStringLiteral("Sessions"));
    setFixedHeight(stripHeight);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area leaves the content's size alone, so setBook() has to resize it whenever the
    // number of tabs changes.
    setWidgetResizable(false);
    m_content->setObjectName(QStringLiteral("tabStripContent"));
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    m_content->resize(0, stripHeight);
    setWidget(m_content);
    // These come after setWidget(), which turns on the content's background fill; left on, it
    // would cover what paintEvent() draws on the viewport.
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
}

// The scroll bar is never displayed but still holds the scroll position.
int TabStrip::offset() const
{
    return horizontalScrollBar()->value();
}

void TabStrip::setBook(const SessionBook& book)
{
    const QList<SessionTab*> tabs = book.tabs();
    QList<TabStripItem*> kept;
    for (SessionTab* tab : tabs) {
        // Items are matched by tab pointer, so a tab that is renamed or moved keeps its widget and
        // connections.
        auto found = std::find_if(m_items.begin(), m_items.end(),
                                  [tab](TabStripItem* item) { return item->tab() == tab; });
        TabStripItem* item = found != m_items.end() ? *found : nullptr;
        if (!item) {
            item = new TabStripItem(tab, m_content);
            // The tab is read when the click arrives, not when the connection is made, and nothing
            // is emitted if it is null by then.
            connect(item, &QAbstractButton::clicked, this, [this, item] {
                // Tapping the active tab does nothing.
                if (item->tab() && !item->isActive())
                    emit selectRequested(item->tab());
            });
            connect(item, &TabStripItem::closeRequested, this, [this, item] {
                if (item->tab())
                    emit closeRequested(item->tab());
            });
            // A child added to a parent that is already visible stays hidden until it is shown.
            item->show();
        }
        kept.append(item);
    }
    for (TabStripItem* item : std::as_const(m_items)) {
        if (!kept.contains(item)) {
            // It may be the item whose own signal led here: gone from view now, deleted later.
            item->hide();
            item->deleteLater();
        }
    }
    // kept was filled in the order of tabs, so the same index fits both lists in the loop below.
    m_items = kept;
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        SessionTab* tab = tabs[index];
        m_items[index]->move(int(index) * itemWidth, 0);
        m_items[index]->setContent(int(index) + 1, tabName(*tab), tab->host().endpoint.authority(),
                                   tab == book.active());
    }
    m_content->resize(int(m_items.size()) * itemWidth, stripHeight);

    // Scrolls only when the active tab is a different one, so a mere change of name or order
    // leaves the user's scroll position as it is.
    if (book.active() != m_active) {
        m_active = book.active();
        scheduleReveal();
    }
}

void TabStrip::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    scheduleReveal();
}

void TabStrip::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // A narrower window must not push the active tab out of sight.
    scheduleReveal();
}

void TabStrip::scheduleReveal()
{
    // Showing, resizing and a new active tab can come in the same turn; the flag folds them into
    // one timer. It is cleared before revealActive() runs, so a request made from then on is
    // queued again.
    if (m_revealPending)
        return;
    m_revealPending = true;
    // After the next frame, once the strip has its width and the items their places.
    QTimer::singleShot(0, this, [this] {
        m_revealPending = false;
        revealActive();
    });
}

// Moves the strip as little as possible, and not at all when the tab is already in full view.
void TabStrip::revealActive()
{
    const auto found = std::find_if(m_items.begin(), m_items.end(), [this](TabStripItem* item) {
        return item->tab() && item->tab() == m_active;
    });
    if (found == m_items.end())
        return;
    QScrollBar* bar = horizontalScrollBar();
    const int start = int(found - m_items.begin()) * itemWidth;
    // start is the offset that puts the tab at the left edge, end the one that puts it at the
    // right edge. For example, with items 200 wide and a viewport of 500, index 3 gives 600 and
    // 300: an offset of 0 moves to 300, one of 700 moves to 600, and anything from 300 to 600
    // stays.
    const int end = start + itemWidth - viewport()->width();
    const int current = bar->value();
    int target = current;
    if (start < current)
        target = start;
    else if (end > current)
        target = end;
    // The range is set here so that setValue() is not clamped to limits from before the latest
    // change in tabs or width. It is 0 when all tabs fit.
    const int maximum = qMax(0, int(m_items.size()) * itemWidth - viewport()->width());
    bar->setRange(0, maximum);
    bar->setValue(qBound(0, target, maximum));
}

void TabStrip::wheelEvent(QWheelEvent* event)
{
    // A vertical wheel scrolls the strip sideways.
    const QPoint delta = event->angleDelta();
    // The axis with the larger movement wins, and a tie goes to the horizontal one. A delta of 120
    // lowers the offset by 120, and the scroll bar stops at its ends by itself.
    const int step = qAbs(delta.y()) > qAbs(delta.x()) ? delta.y() : delta.x();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step);
    event->accept();
}

void TabStrip::paintEvent(QPaintEvent* event)
{
    // In a scroll area paint events are for the viewport, so the painter has to be opened on it
    // and not on the strip.
    QPainter painter(viewport());
    const AppTheme& theme = appTheme();
    painter.fillRect(viewport()->rect(), QColor::fromRgba(theme.scheme.surfaceContainerLow));
    painter.fillRect(QRect(0, viewport()->height() - 1, viewport()->width(), 1),
                     QColor::fromRgba(theme.palette.divider));
    QScrollArea::paintEvent(event);
}

} // namespace mirun::ui
