/*
 * Builds and paints the tab buttons of the rail and the bar. NavigationItems makes one checkable
 * item per row of homeTabs() and registers it in an exclusive QButtonGroup under its row number,
 * so the table row, the button id and the index carried by selected() are the same number. A click
 * travels from the item through the group to selected(), while setCurrent() only moves the check
 * mark. The rail and the bar add their own layout and background, and each has its own group, so
 * checking a tab in one does not check it in the other.
 */
#include "ui/home/home_navigation.h"

#include "ui/appearance/app_theme.h"
#include "ui/brand_art/brand_art.h"
#include "ui/home/home_layout.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

constexpr int glyphSize = 24;
constexpr QSize railPill(56, 32);
constexpr QSize barPill(64, 32);
constexpr int extendedItemHeight = 52;
constexpr int stackedItemHeight = 64;
const QColor hoverTint(255, 255, 255, 14);

} // namespace

// The list is built on the first call and shared by reference afterwards. Its order has to match
// Home::TabIndex, because the row number serves as the tab index.
const QList<HomeTabInfo>& homeTabs()
{
    static const QList<HomeTabInfo> tabs{
        {QStringLiteral("Hosts"), AppIcon::server, AppIcon::serverFilled},
        {QStringLiteral("Sessions"), AppIcon::terminal, AppIcon::terminal},
        {QStringLiteral("Snippets"), AppIcon::code, AppIcon::code},
        {QStringLiteral("Settings"), AppIcon::tune, AppIcon::tune},
    };
    return tabs;
}

NavigationItem::NavigationItem(const HomeTabInfo& tab, Style style, QWidget* parent)
    : QAbstractButton(parent)
    , m_tab(tab)
    , m_style(style)
{
    setCheckable(true);
    setText(tab.title);
    setAccessibleName(tab.title);
    setToolTip(tab.title);
    setCursor(Qt::PointingHandCursor);
    // Focus comes with the Tab key but not with a mouse click, so a click does not leave the focus
    // tint of paintEvent() behind.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint the item when the pointer enters or leaves; paintEvent() reads underMouse()
    // and would otherwise show a stale tint.
    setAttribute(Qt::WA_Hover);
}

void NavigationItem::setStyle(Style style)
{
    if (style == m_style)
        return;
    m_style = style;
    // The extended rail shows the label beside the icon; no tooltip needed there.
    setToolTip(style == Style::extendedRail ? QString() : m_tab.title);
    // The styles differ in size as well as in looks, so the layout has to ask for the hint again
    // before a repaint is enough.
    updateGeometry();
    update();
}

QSize NavigationItem::sizeHint() const
{
    switch (m_style) {
    case Style::extendedRail:
        return {HomeLayout::extendedRailMinWidth - 24, extendedItemHeight};
    case Style::rail:
        return {HomeLayout::railMinWidth, stackedItemHeight};
    case Style::bar:
        return {barPill.width() + 16, appTheme().metrics.navigationBarHeight};
    }
    return {};
}

// The extended rail draws a full-width pill with the label beside the icon and returns early; the
// other two styles share the code below it, with a small pill around the icon and the label
// underneath. In both branches selection takes precedence over the hover and focus tint.
void NavigationItem::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = appTheme();
    const bool selected = isChecked();
    const QColor foreground =
        selected ? QColor::fromRgba(theme.palette.accent) : QColor::fromRgba(theme.palette.text);
    const QColor indicator = QColor::fromRgba(theme.palette.navigationIndicator);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QIcon icon = appIcon(selected ? m_tab.selectedIcon : m_tab.icon, foreground);

    if (m_style == Style::extendedRail) {
        // An item 52 high gives a pill of 44 and a radius of 22, which makes its ends half
        // circles.
        const QRectF pill = QRectF(rect()).adjusted(0, 4, 0, -4);
        const qreal radius = pill.height() / 2;
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(indicator);
            painter.drawRoundedRect(pill, radius, radius);
        } else if (underMouse() || hasFocus()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(hoverTint);
            painter.drawRoundedRect(pill, radius, radius);
        }
        const QRect iconRect(16, (height() - glyphSize) / 2, glyphSize, glyphSize);
        icon.paint(&painter, iconRect);
        // The pill may have left the painter with NoPen, which would hide the text, so the pen is
        // set again.
        painter.setPen(selected ? foreground : QColor::fromRgba(theme.palette.text));
        painter.setFont(AppTheme::uiFont(14, selected ? QFont::Bold : QFont::Medium));
        // QRect::right() is the last column inside the rectangle: 16 + 24 - 1 = 39. The text
        // therefore starts at 52, 12 pixels after the icon, and in an item 176 wide it gets 120
        // and ends 4 pixels before the edge.
        painter.drawText(QRect(iconRect.right() + 13, 0, width() - iconRect.right() - 17, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, m_tab.title);
        return;
    }

    const QSize pillSize = m_style == Style::bar ? barPill : railPill;
    const int top = m_style == Style::bar ? 8 : 4;
    // In a rail item of 68 by 64 the pill starts at x = (68 - 56) / 2 = 6 and covers y from 4 to
    // 36; the label then takes y from 40 to 58.
    const QRectF pill(QPointF((width() - pillSize.width()) / 2.0, top), QSizeF(pillSize));
    if (selected || underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected ? indicator : hoverTint);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    }
    const QRect iconRect(int(pill.center().x()) - glyphSize / 2,
                         int(pill.center().y()) - glyphSize / 2, glyphSize, glyphSize);
    icon.paint(&painter, iconRect);
    painter.setFont(theme.navigationLabelFont(selected));
    painter.setPen(theme.navigationLabelColor(selected));
    painter.drawText(QRect(0, int(pill.bottom()) + 4, width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                     m_tab.title);
}

void NavigationItem::keyPressEvent(QKeyEvent* event)
{
    // A tab is opened with Enter as well as with Space.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() acts like a mouse click, so the group emits idClicked and the choice reaches
        // selected().
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

NavigationItems::NavigationItems(NavigationItem::Style style, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    const QList<HomeTabInfo>& tabs = homeTabs();
    for (int i = 0; i < tabs.size(); ++i) {
        // The item has no parent yet. The derived constructor adds it to a layout installed on
        // this widget, which makes it a child; the group does not own its buttons.
        auto* item = new NavigationItem(tabs[i], style);
        m_items.append(item);
        m_group->addButton(item, i);
    }
    // One item has to be checked from the start, or current() would return -1 until the first
    // choice.
    m_items.first()->setChecked(true);
    // idClicked follows clicks and not setChecked(), so setCurrent() can be called in answer to
    // selected() without causing a loop. A click on the tab that is already checked is reported
    // again.
    connect(m_group, &QButtonGroup::idClicked, this, &NavigationItems::selected);
}

int NavigationItems::current() const
{
    return m_group->checkedId();
}

void NavigationItems::setCurrent(int index)
{
    // QList::value() gives null for an index outside the list, so such a call leaves the current
    // tab as it is.
    if (NavigationItem* item = m_items.value(index))
        item->setChecked(true);
}

void NavigationItems::restyle(NavigationItem::Style style)
{
    for (NavigationItem* item : std::as_const(m_items))
        item->setStyle(style);
}

NavigationRail::NavigationRail(QWidget* parent)
    : NavigationItems(NavigationItem::Style::rail, parent)
    , m_column(new QVBoxLayout(this))
    , m_brand(new BrandArt(BrandPart::symbol, symbolWidth, QStringLiteral("Mirun")))
{
    setObjectName(QStringLiteral("navigationRail"));
    setAccessibleName(QStringLiteral("Navigation"));
    setAttribute(Qt::WA_StyledBackground, false);
    m_column->setContentsMargins(6, 22, 6, 16);
    m_column->setSpacing(6);
    m_column->addWidget(m_brand, 0, Qt::AlignHCenter);
    m_column->addSpacing(26);
    const QList<HomeTabInfo>& tabs = homeTabs();
    for (int i = 0; i < m_items.size(); ++i) {
        m_items[i]->setObjectName(QStringLiteral("railItem") + tabs[i].title);
        m_column->addWidget(m_items[i]);
    }
    // Takes the spare height, so the items stay together at the top.
    m_column->addStretch(1);
    // 68 + 12 = 80, which is the item's hinted width plus the 6 pixel margin on both sides.
    setFixedWidth(HomeLayout::railMinWidth + 12);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

// Switches between the two forms in place: the brand art is exchanged, while the items are kept
// and only restyled, so the checked tab survives.
void NavigationRail::setExtended(bool extended)
{
    if (extended == m_extended)
        return;
    m_extended = extended;
    auto* brand = extended ? new BrandArt(BrandPart::lockup, lockupWidth, QStringLiteral("Mirun"))
                           : new BrandArt(BrandPart::symbol, symbolWidth, QStringLiteral("Mirun"));
    // The layout hands back the item that held the old art; it is ours to delete.
    delete m_column->replaceWidget(m_brand, brand);
    m_column->setAlignment(brand, extended ? Qt::AlignLeft : Qt::AlignHCenter);
    // replaceWidget() only takes the old art out of the layout; it stays a child of the rail until
    // it is deleted. m_brand may change only after that call, which needs the old pointer.
    m_brand->deleteLater();
    m_brand = brand;
    m_column->setContentsMargins(extended ? 12 : 6, 22, extended ? 12 : 6, 16);
    m_column->setSpacing(extended ? 4 : 6);
    restyle(extended ? NavigationItem::Style::extendedRail : NavigationItem::Style::rail);
    // Extended, the rail is 182 + 18 = 200 wide; the 12 pixel margins leave 176 for the items.
    setFixedWidth(extended ? HomeLayout::extendedRailMinWidth + 18 : HomeLayout::railMinWidth + 12);
}

void NavigationRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(appTheme().palette.background));
    painter.fillRect(QRect(width() - 1, 0, 1, height()),
                     QColor::fromRgba(appTheme().palette.divider));
}

NavigationBar::NavigationBar(QWidget* parent)
    : NavigationItems(NavigationItem::Style::bar, parent)
{
    setObjectName(QStringLiteral("navigationBar"));
    setAccessibleName(QStringLiteral("Navigation"));
    setFixedHeight(appTheme().metrics.navigationBarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    const QList<HomeTabInfo>& tabs = homeTabs();
    for (int i = 0; i < m_items.size(); ++i) {
        m_items[i]->setObjectName(QStringLiteral("barItem") + tabs[i].title);
        // The items have equal hints and expand alike, so they share the width evenly: a bar of
        // 408 has 400 inside its margins, or 100 for each tab.
        m_items[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(m_items[i]);
    }
}

void NavigationBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(appTheme().palette.background));
    // Drawn after the background, which would otherwise cover the line.
    painter.fillRect(QRect(0, 0, width(), 1), QColor::fromRgba(appTheme().palette.divider));
}

} // namespace mirun::ui
