/*
 * Keeps one fixed table of terminal tools and builds the bar's buttons, tooltips and offline rules
 * from it. A click is passed on as toolUsed with the tool's enum value; the bar carries out no
 * tool itself. Buttons are found again by the object name from the table, which setOnline and
 * setSearchOpen rely on. Each resize compares the bar's width with two estimates of the labelled
 * width and switches all buttons between labelled and compact together.
 */
#include "ui/terminal_screen/terminal_tools.h"

#include "ui/appearance/app_theme.h"
#include "ui/terminal_screen/chrome_button.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace mirun::ui {

namespace {

// Used for the layout margins and again in labelledRowWidth, so the estimate follows when this
// value changes.
constexpr int sidePadding = 10;
constexpr int compactSidePadding = 5;

} // namespace

// The rows must stay in the order of the TerminalTool enum, because toolInfo uses the enum value
// as the index: selectAll is row 0 and keyboard row 7. The table is built on the first call and
// lives until the program ends, so references into it stay valid.
const std::array<TerminalToolInfo, 8>& terminalTools()
{
    static const std::array<TerminalToolInfo, 8> tools = {{
        {TerminalTool::selectAll, QStringLiteral("Select All"),
         QStringLiteral("Select all terminal text"), true, AppIcon::selectAll,
         QStringLiteral("terminalToolSelectAll")},
        {TerminalTool::copy, QStringLiteral("Copy"), QStringLiteral("Copy selection"), true,
         AppIcon::copy, QStringLiteral("terminalToolCopy")},
        {TerminalTool::paste, QStringLiteral("Paste"), QStringLiteral("Paste"), false,
         AppIcon::paste, QStringLiteral("terminalToolPaste")},
        // The clear tool's icon is the clear-layers one elsewhere; the bar shows a delete outline.
        {TerminalTool::clear, QStringLiteral("Clear"), QStringLiteral("Clear screen (Ctrl+L)"),
         false, AppIcon::deleteOutline, QStringLiteral("terminalToolClear")},
        {TerminalTool::previous, QStringLiteral("Previous"), QStringLiteral("Previous command (↑)"),
         false, AppIcon::history, QStringLiteral("terminalToolPrevious")},
        {TerminalTool::interrupt, QStringLiteral("Interrupt"),
         QStringLiteral("Interrupt command (Ctrl+C)"), false, AppIcon::stopCircle,
         QStringLiteral("terminalToolInterrupt")},
        {TerminalTool::find, QStringLiteral("Find"), QStringLiteral("Search terminal"), true,
         AppIcon::search, QStringLiteral("terminalToolFind")},
        {TerminalTool::keyboard, QStringLiteral("Toggle keyboard"),
         QStringLiteral("Toggle keyboard"), false, AppIcon::keyboard,
         QStringLiteral("terminalToolKeyboard")},
    }};
    return tools;
}

const TerminalToolInfo& toolInfo(TerminalTool tool)
{
    return terminalTools()[std::size_t(tool)];
}

TerminalToolsBar::TerminalToolsBar(QWidget* parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_row(new QWidget)
{
    setObjectName(QStringLiteral("terminalTools"));
    setFixedHeight(barHeight);
    // Qt does not clear the background first, so paintEvent has to cover the whole bar.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Sideways scrolling without a visible bar: the bar has no room for one, and the wheel and
    // touchpad scroll it.
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row grow to the viewport's width, which gives the leading stretch room to push the
    // buttons to the right. When the row's minimum width is larger than the viewport, it keeps
    // that minimum and can be scrolled.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    // This filter runs before the scroll area's own wheel handling, which would send a vertical
    // wheel to the vertical bar.
    m_scroll->viewport()->installEventFilter(this);

    m_layout = new QHBoxLayout(m_row);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(sidePadding, 0, sidePadding, 0);
    m_layout->addStretch(1);
    const QColor iconColour = QColor::fromRgba(appTheme().palette.text);
    for (const TerminalToolInfo& info : terminalTools()) {
        if (info.tool == TerminalTool::keyboard)
            continue;
        // The dividers split the bar into three groups: select all, copy and paste; clear,
        // previous and interrupt; find.
        if (info.tool == TerminalTool::clear || info.tool == TerminalTool::find)
            m_layout->addWidget(new ChromeDivider, 0, Qt::AlignVCenter);
        auto* button = new ChromeButton(appIcon(info.icon, iconColour), iconSize, info.label);
        button->setObjectName(info.objectName);
        button->setToolTip(info.tooltip);
        button->setAccessibleName(info.label);
        button->setAccessibleDescription(info.tooltip);
        // Clicking a tool must not take the focus away from the terminal.
        button->setFocusPolicy(Qt::NoFocus);
        const TerminalTool tool = info.tool;
        connect(button, &ChromeButton::clicked, this, [this, tool] { emit toolUsed(tool); });
        m_layout->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.append(button);
    }
    m_scroll->setWidget(m_row);
    // setWidget turns the background filling on; the bar paints the background itself.
    m_row->setAutoFillBackground(false);

    auto* outer = new QHBoxLayout(this);
    // The top margin of 1 keeps the scroll area off the pixel row where paintEvent draws the
    // divider.
    outer->setContentsMargins(0, 1, 0, 0);
    outer->addWidget(m_scroll);
}

// Returns null for the keyboard tool, which has a table row but no button. Changing a button's
// object name after construction would break this lookup.
ChromeButton* TerminalToolsBar::button(TerminalTool tool) const
{
    for (ChromeButton* button : m_buttons)
        if (button->objectName() == toolInfo(tool).objectName)
            return button;
    return nullptr;
}

void TerminalToolsBar::setOnline(bool online)
{
    // Walks the whole table, so the null check is needed for the keyboard row. Offline, select
    // all, copy and find stay enabled, while paste, clear, previous and interrupt are disabled.
    for (const TerminalToolInfo& info : terminalTools())
        if (ChromeButton* tool = button(info.tool))
            tool->setEnabled(online || info.offline);
}

void TerminalToolsBar::setSearchOpen(bool open)
{
    // Needs no null check, as the constructor always creates the find button.
    button(TerminalTool::find)->setSelected(open);
}

int TerminalToolsBar::neededWidth()
{
    QString labels;
    int tools = 0;
    for (const TerminalToolInfo& info : terminalTools()) {
        if (info.tool == TerminalTool::keyboard)
            continue;
        labels += info.label;
        ++tools;
    }
    const qreal text = QFontMetricsF(ChromeButton::labelFont()).horizontalAdvance(labels);
    return int(std::ceil(text)) + 64 * tools + 50;
}

// Adds up the widths the buttons would have with labels, not their current ones. Measuring the
// current widths would make a compact bar look as if its labels fitted and flip it back.
int TerminalToolsBar::labelledRowWidth() const
{
    int width = 2 * sidePadding;
    for (const ChromeButton* button : m_buttons)
        width += ChromeButton::labelledWidth(iconSize, button->label());
    // The dividers are not kept in a member, so they are looked up among the row's children.
    for (const ChromeDivider* divider : m_row->findChildren<ChromeDivider*>())
        width += divider->width();
    return width;
}

void TerminalToolsBar::updateCompact()
{
    // The rule's 64 per tool is a little under what a labelled chrome button takes; the labels
    // also go when the labelled row itself does not fit, rather than scrolling a few pixels.
    const bool compact = neededWidth() > width() || labelledRowWidth() > width();
    // Resizes that do not cross the threshold leave the margins and buttons alone. The initial
    // false matches the labelled buttons and wide padding set up by the constructor.
    if (compact == m_compact)
        return;
    m_compact = compact;
    const int side = compact ? compactSidePadding : sidePadding;
    m_layout->setContentsMargins(side, 0, side, 0);
    for (ChromeButton* button : std::as_const(m_buttons))
        button->setCompact(compact);
}

void TerminalToolsBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateCompact();
}

void TerminalToolsBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme& theme = appTheme();
    painter.fillRect(rect(), QColor::fromRgba(theme.scheme.surfaceContainerLow));
    painter.fillRect(QRect(0, 0, width(), 1), QColor::fromRgba(theme.palette.divider));
}

bool TerminalToolsBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        const QPoint pixels = wheel->pixelDelta();
        const QPoint angle = wheel->angleDelta();
        // Pixel deltas from a touchpad are used as they are; otherwise the angle is halved, so a
        // usual wheel notch of 120 moves 60 pixels. The horizontal part wins when present, and a
        // plain vertical wheel scrolls sideways.
        const int delta = !pixels.isNull() ? (pixels.x() != 0 ? pixels.x() : pixels.y())
                                           : (angle.x() != 0 ? angle.x() : angle.y()) / 2;
        // Turning the wheel towards the user gives a negative delta and so moves the view right;
        // setValue clamps at both ends.
        bar->setValue(bar->value() - delta);
        // The event is consumed even when the bar cannot move further, so it does not pass on to
        // the widgets behind.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mirun::ui
