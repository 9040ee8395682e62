#pragma once

// The page on which the user works in the open sessions: the connection header, the tab strip,
// the connection banner and one terminal pane per tab, of which only the active one is shown.
// It reads the SessionBook and the Workspace from the Scope and follows their changes.
//
// Panes are kept by tab id across rebuilds so each keeps its view state while other tabs come
// and go; the chrome is updated in place and holds no tab of its own, so a rebuild triggered
// from inside one of its own handlers never pulls a widget out from under that handler.

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QStackedLayout;
class QStackedWidget;

namespace mirun {
class SessionBook;
class SessionTab;
class Workspace;
} // namespace mirun

namespace mirun::ui {

class AppBar;
class ConnectionBanner;
class ConnectionHeader;
class Scope;
class TabStrip;
class TerminalPane;

class TerminalScreen : public QWidget {
    Q_OBJECT

public:
    explicit TerminalScreen(QWidget* parent = nullptr);
    ~TerminalScreen() override;

    // True while there is an active tab (else the page says "No open sessions").
    bool showsSessions() const;
    AppBar* emptyBar() const { return m_emptyBar; }
    ConnectionHeader* header() const { return m_header; }
    TabStrip* tabStrip() const { return m_strip; }
    ConnectionBanner* banner() const { return m_banner; }
    QList<TerminalPane*> panes() const;
    TerminalPane* paneFor(const SessionTab* tab) const;

    // The close-session flow: asks, closes the tab, and leaves the page when no tab remains.
    void closeTab(SessionTab* tab);
    // Opens the tab's files page.
    void openFiles(SessionTab* tab);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void attach();
    void rebuild();
    void syncPanes();
    void leave();
    void quickConnect();
    void saveServer(SessionTab* tab);
    void openSnippets(SessionTab* tab);
    void newSession();
    // Gives the keys back to the active tab's terminal when the focus left it for nothing,
    // for a chrome button or for a closing dialog.
    void keepTerminalFocus(QWidget* now);
    void scheduleTerminalFocus();

    QPointer<Scope> m_scope;
    QPointer<Workspace> m_workspace;
    QPointer<SessionBook> m_book;
    QList<QMetaObject::Connection> m_connections;

    QStackedWidget* m_pages;
    QWidget* m_empty;
    AppBar* m_emptyBar;
    QWidget* m_sessions;
    ConnectionHeader* m_header;
    TabStrip* m_strip;
    ConnectionBanner* m_banner;
    QWidget* m_paneArea;
    QStackedLayout* m_paneStack;
    QHash<QString, QPointer<TerminalPane>> m_panes;
    QMetaObject::Connection m_focusWatch;
    QStringList m_keys;
    std::optional<double> m_fontSize;
    QPointer<QObject> m_watchedNavigator;
    bool m_focusPending = false;
};

} // namespace mirun::ui
