#pragma once

// The frame every home tab is drawn in: the header (an optional brand row, the tab's title and
// room for actions at its right) above a scrolling content column that is limited in width and
// centred at the top. The page stays alive across tab switches, so its scroll position stays.

#include "ui/home/home_layout.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace mirun::ui {

class HomePageFrame : public QWidget {
    Q_OBJECT

public:
    // What the brand row shows: the Hosts tab has the symbol and the word mark side by side,
    // the other tabs the lockup.
    enum class Brand { symbolAndWordmark, lockup };

    static constexpr int titleSize = 30;
    static constexpr int compactTitleSize = 22;

    HomePageFrame(const QString& title, Brand brand, QWidget* parent = nullptr);

    void applyLayout(const HomeLayout& layout);
    // Adds an action at the right of the title.
    void addHeaderAction(QWidget* action);

    QVBoxLayout* content() const { return m_content; }
    QWidget* contentWidget() const { return m_contentWidget; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QLabel* titleLabel() const { return m_title; }
    QWidget* brandRow() const { return m_brandRow; }
    // The width the content column has now.
    int contentWidth() const;

private:
    QWidget* m_header;
    QVBoxLayout* m_headerColumn;
    QWidget* m_brandRow;
    QLabel* m_title;
    QHBoxLayout* m_titleRow;
    QScrollArea* m_scroll;
    QWidget* m_contentWidget;
    QVBoxLayout* m_content;
};

} // namespace mirun::ui
