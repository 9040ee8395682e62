#pragma once

// The interactive terminal of one session tab: the terminal view with the tab's terminal, the
// pane's key handler, the tools bar, search, pinch zoom, scroll memory and the paste review.
// The terminal screen keeps one pane per tab and shows only the active one.

#include <QStringList>
#include <QWidget>

namespace mirun {
class SessionTab;
}

namespace mirun::ui {

class TerminalPane : public QWidget {
    Q_OBJECT

public:
    // keys: the preferences' extra-key list (received, not shown on the desktop pane);
    // fontSize: the preferences' font size, used while the tab has no zoom of its own.
    TerminalPane(SessionTab* tab, QStringList keys, double fontSize, bool active, QWidget* parent = nullptr);

    SessionTab* tab() const { return m_tab; }
    bool isActive() const { return m_active; }
    // The screen calls these when the book or the workspace changed.
    void setActive(bool active);
    void setPreferences(QStringList keys, double fontSize);

private:
    SessionTab* m_tab;
    QStringList m_keys;
    double m_fontSize;
    bool m_active;
};

} // namespace mirun::ui
