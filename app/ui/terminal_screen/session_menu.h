#pragma once

// The header's drop-down of session actions. Its items are made each time it opens, from the
// state the header last gave it, so a change while it is closed never touches a live item.

#include "ui/terminal_screen/chrome_button.h"

class QMenu;

namespace mirun::ui {

class SessionMenu : public ChromeButton {
    Q_OBJECT

public:
    static constexpr int buttonWidth = 32;
    static constexpr int menuMinimumWidth = 172;
    static constexpr int itemHeight = 48;

    explicit SessionMenu(QWidget* parent = nullptr);

    // online: "Snippets" is usable; saved: the host is a saved profile, so "Save server" is not
    // offered.
    void setState(bool online, bool saved);
    QMenu* menu() const { return m_menu; }
    // Opens the menu below the button.
    void open();

signals:
    void quickConnectRequested();
    void saveServerRequested();
    void snippetsRequested();
    void newSessionRequested();
    void closeSessionRequested();

private:
    void populate();

    QMenu* m_menu;
    bool m_online = false;
    bool m_saved = true;
};

} // namespace mirun::ui
