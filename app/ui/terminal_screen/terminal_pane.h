#pragma once

// The interactive terminal of one session tab: the terminal view with the tab's terminal, the
// pane's key handler, the tools bar, search, pinch zoom, scroll memory and the paste review.
// The terminal screen keeps one pane per tab and shows only the active one.
//
// While it exists the pane is the tab terminal's paste reviewer; it reads the SessionBook and
// the Workspace from the Scope once it is placed under one, and follows their changes (the
// tab's connection state, the command-colouring preference).

#include "core/terminal/key_encoder.h"
#include "core/terminal/terminal_controller.h"
#include "ui/terminal/terminal_pane_input.h"
#include "ui/terminal_screen/terminal_pane_pinch.h"
#include "ui/terminal_screen/terminal_tools.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace mirun {
class PhoneTerminal;
class SessionTab;
} // namespace mirun

namespace mirun::ui {

class Scope;
class TerminalSearchRow;
class TerminalView;

class TerminalPane : public QWidget {
    Q_OBJECT

public:
    // keys: the preferences' extra-key list (received, not shown on the desktop pane);
    // fontSize: the preferences' font size, used while the tab has no zoom of its own.
    TerminalPane(SessionTab* tab, QStringList keys, double fontSize, bool active,
                 QWidget* parent = nullptr);
    ~TerminalPane() override;

    SessionTab* tab() const;
    bool isActive() const { return m_active; }
    // The screen calls these when the book or the workspace changed.
    void setActive(bool active);
    void setPreferences(QStringList keys, double fontSize);
    QStringList keys() const { return m_keys; }

    // Runs a tool: nothing on an inactive pane, nor for a tool that needs the connection while
    // the tab is not online.
    void useTool(TerminalTool tool);
    // One key as if pressed, then back to the bottom of the output and the terminal's focus.
    void sendShortcut(TerminalKey key, bool ctrl);
    // The clipboard's text into the tab's terminal (reviewed there when it has line breaks).
    void paste();
    // The selection onto the clipboard, or a hint how to select.
    void copy();
    // Focus back to the terminal, when this pane is the one the user works in.
    void refocusTerminal();

    TerminalView* view() const { return m_view; }
    TerminalToolsBar* toolsBar() const { return m_tools; }
    TerminalSearchRow* searchRow() const { return m_searchRow; }
    bool isSearchOpen() const { return m_searchOpen; }
    const TerminalSearchState& search() const { return m_search; }
    // The font size the view uses: the tab's zoom, else the preferences'.
    double fontSize() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachScope();
    void sync();
    bool online() const;
    bool handleKey(QKeyEvent* event);
    void cycleTab(int step);
    bool isCurrentPage() const;
    void showMessage(const QString& text);

    void openSearch();
    void closeSearch();
    void runSearch(const QString& query);
    void moveMatch(bool forward);
    void reveal();
    void removeHighlight();
    void showCounter();

    void applyFontSize();
    void handleTouch(QEvent* event);
    void rememberScroll();
    void restoreScroll();

    void installCallbacks();
    void removeCallbacks();

    QPointer<SessionTab> m_tab;
    PhoneTerminal* m_terminal = nullptr; // the tab's, while the tab lives
    QStringList m_keys;
    double m_fontSize;
    bool m_active;

    TerminalSearchRow* m_searchRow;
    TerminalView* m_view;
    TerminalToolsBar* m_tools;

    QPointer<Scope> m_scope;
    QList<QMetaObject::Connection> m_scopeConnections;
    std::optional<bool> m_commandColors;

    bool m_searchOpen = false;
    TerminalSearchState m_search;
    std::optional<TerminalController::HighlightId> m_highlight;

    TerminalPanePinch m_pinch;
    bool m_restoreQueued = false;
    bool m_scrollRestored = false;
};

} // namespace mirun::ui
