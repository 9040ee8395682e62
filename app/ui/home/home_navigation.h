#pragma once

// The home screen's navigation between its four tabs: a rail at the left of a wide window
// (collapsed with the brand symbol, or extended with labels and the brand lockup) and a bar at
// the bottom of a narrow one. Both are built from the same tab table.

#include "ui/common/app_icons.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QButtonGroup;
class QVBoxLayout;

namespace mirun::ui {

class BrandArt;

struct HomeTabInfo {
    QString title;
    AppIcon icon;
    AppIcon selectedIcon;
};

// "Hosts", "Sessions", "Snippets", "Settings", in this order.
const QList<HomeTabInfo>& homeTabs();

class NavigationItem : public QAbstractButton {
    Q_OBJECT

public:
    enum class Style { bar, rail, extendedRail };

    NavigationItem(const HomeTabInfo& tab, Style style, QWidget* parent = nullptr);

    void setStyle(Style style);
    Style style() const { return m_style; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    HomeTabInfo m_tab;
    Style m_style;
};

// The common part of the rail and the bar: one checkable item per tab, one checked at a time.
class NavigationItems : public QWidget {
    Q_OBJECT

public:
    explicit NavigationItems(NavigationItem::Style style, QWidget* parent = nullptr);

    int current() const;
    void setCurrent(int index);
    NavigationItem* item(int index) const { return m_items.value(index); }

signals:
    // The user picked a tab.
    void selected(int index);

protected:
    void restyle(NavigationItem::Style style);

    QList<NavigationItem*> m_items;
    QButtonGroup* m_group;
};

class NavigationRail : public NavigationItems {
    Q_OBJECT

public:
    static constexpr int lockupWidth = 112;
    static constexpr int symbolWidth = 32;

    explicit NavigationRail(QWidget* parent = nullptr);

    bool extended() const { return m_extended; }
    void setExtended(bool extended);
    BrandArt* brand() const { return m_brand; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
    BrandArt* m_brand;
    bool m_extended = false;
};

class NavigationBar : public NavigationItems {
    Q_OBJECT

public:
    explicit NavigationBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirun::ui
