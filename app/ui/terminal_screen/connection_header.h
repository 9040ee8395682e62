#pragma once

// The terminal page's title bar: back, the connection info of the active tab, the files and
// new-shell actions and the session menu. Below 720 (times the width scale) it turns compact:
// icons only, narrower back button, no divider or gaps. It asks its page to do the work through
// signals; only the texts and states of the tab are kept, never the tab itself.

#include <QWidget>

class QHBoxLayout;
class QSpacerItem;

namespace mirun {
class SessionTab;
}

namespace mirun::ui {

class ChromeButton;
class ChromeDivider;
class ConnectionInfo;
class SessionMenu;

class ConnectionHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 52;
    static constexpr int compactWidth = 720;
    // The status text has room for the shell note from this width on.
    static constexpr int noteWidth = 700;

    explicit ConnectionHeader(QWidget* parent = nullptr);

    // saved: the tab's host is a saved profile.
    void setTab(const SessionTab& tab, bool saved);

    bool isCompact() const { return m_compact; }
    ConnectionInfo* info() const { return m_info; }
    ChromeButton* backButton() const { return m_back; }
    ChromeButton* filesButton() const { return m_files; }
    ChromeButton* newShellButton() const { return m_newShell; }
    SessionMenu* sessionMenu() const { return m_menu; }

signals:
    void backRequested();
    void filesRequested();
    void newShellRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyWidth();

    ChromeButton* m_back;
    QSpacerItem* m_backGap;
    ConnectionInfo* m_info;
    ChromeButton* m_files;
    ChromeDivider* m_divider;
    ChromeButton* m_newShell;
    SessionMenu* m_menu;
    QSpacerItem* m_endGap;
    QHBoxLayout* m_row;
    bool m_compact = false;
    bool m_laidOut = false;
};

} // namespace mirun::ui
