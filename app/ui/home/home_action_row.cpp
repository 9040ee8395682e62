/*
 * Places two buttons by hand instead of through a QLayout. ActionRowLayout turns the width, the
 * text scale and the wide flag into two button widths and a gap; place() sets the geometry from
 * them, and heightForWidth() takes the height from the same rule. The setters and resizeEvent()
 * end in place(), which asks the parent layout again when the height does not fit the arrangement.
 */
#include "ui/home/home_action_row.h"

#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"

#include <QPushButton>

namespace mirun::ui {

HomeActionRow::HomeActionRow(QWidget* parent)
    : QWidget(parent)
    , m_quick(new QPushButton(QStringLiteral("Quick Connect"), this))
    , m_add(new QPushButton(QStringLiteral("Add Server"), this))
{
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("homeActions"));
    m_quick->setObjectName(QStringLiteral("quickConnect"));
    m_quick->setProperty("kind", QStringLiteral("filled"));
    m_quick->setIcon(appIcon(AppIcon::terminal, QColor::fromRgba(theme.palette.onAccent)));
    m_add->setObjectName(QStringLiteral("addServer"));
    m_add->setIcon(appIcon(AppIcon::add, QColor::fromRgba(theme.palette.text)));
    for (QPushButton* button : {m_quick, m_add}) {
        button->setAccessibleName(button->text());
        button->setIconSize(QSize(20, 20));
        button->setCursor(Qt::PointingHandCursor);
    }
    // The fixed vertical policy holds the row to its hinted height, and the height-for-width flag
    // lets the parent layout ask for the height at a given width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HomeActionRow::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    updateGeometry();
    // A new flag need not bring a resize, so the buttons are placed here as well.
    place();
}

void HomeActionRow::setTextScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_textScale))
        return;
    m_textScale = scale;
    updateGeometry();
    place();
}

ActionRowLayout HomeActionRow::arrangement() const
{
    return ActionRowLayout::arrange(width(), m_textScale, m_wide);
}

QSize HomeActionRow::sizeHint() const
{
    // A fixed height has to say how tall the row is at its current width: stacked is taller.
    const int natural =
        ActionRowLayout::wideQuickWidth + ActionRowLayout::wideGap + ActionRowLayout::wideAddWidth;
    return {natural, heightForWidth(width() > 0 ? width() : natural)};
}

QSize HomeActionRow::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

int HomeActionRow::heightForWidth(int width) const
{
    // At width 300, below the 310 minimum, the row stacks and needs 2 * 48 + 8 = 104; side by side
    // it needs 48.
    const ActionRowLayout row = ActionRowLayout::arrange(width, m_textScale, m_wide);
    return row.stacked ? 2 * buttonHeight + row.gap : buttonHeight;
}

void HomeActionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void HomeActionRow::place()
{
    const ActionRowLayout row = arrangement();
    if (row.stacked) {
        m_quick->setGeometry(0, 0, row.quickWidth, buttonHeight);
        m_add->setGeometry(0, buttonHeight + row.gap, row.addWidth, buttonHeight);
    } else {
        m_quick->setGeometry(0, 0, row.quickWidth, buttonHeight);
        m_add->setGeometry(row.quickWidth + row.gap, 0, row.addWidth, buttonHeight);
    }
    // A resize across the stacking limit can leave the old height in place; the request lets the
    // layout correct it, for example from 48 to 104.
    const int needed = heightForWidth(width());
    if (needed != height())
        updateGeometry();
}

} // namespace mirun::ui
