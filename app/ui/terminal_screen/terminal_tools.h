#pragma once

// The terminal pane's tools and the bar that offers them under the terminal: right-aligned
// chrome buttons with icons and labels, icons only when the labels do not fit, scrolling
// sideways when even the icons do not fit.

#include "ui/common/app_icons.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <array>

class QHBoxLayout;
class QScrollArea;

namespace mirun::ui {

class ChromeButton;

enum class TerminalTool { selectAll, copy, paste, clear, previous, interrupt, find, keyboard };

struct TerminalToolInfo {
    TerminalTool tool;
    QString label;
    QString tooltip;
    bool offline; // usable while the session is not online
    AppIcon icon;
    QString objectName;
};

// Every tool, in bar order; `keyboard` is last and not shown in the bar.
const std::array<TerminalToolInfo, 8>& terminalTools();
const TerminalToolInfo& toolInfo(TerminalTool tool);

class TerminalToolsBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 55;
    static constexpr int iconSize = 20;

    explicit TerminalToolsBar(QWidget* parent = nullptr);

    // Enables each tool for the connection state: all while online, otherwise the offline ones.
    void setOnline(bool online);
    void setSearchOpen(bool open);
    ChromeButton* button(TerminalTool tool) const;
    bool isCompact() const { return m_compact; }

    // The width the labelled bar needs: all labels in one line in the button font (rounded
    // up), 64 per tool and 50.
    static int neededWidth();

signals:
    void toolUsed(TerminalTool tool);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCompact();
    int labelledRowWidth() const;

    QScrollArea* m_scroll;
    QWidget* m_row;
    QHBoxLayout* m_layout;
    QList<ChromeButton*> m_buttons;
    bool m_compact = false;
};

} // namespace mirun::ui
