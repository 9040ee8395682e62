#pragma once

// The home screen, the navigator's first page: four tabs ("Hosts", "Sessions", "Snippets",
// "Settings") behind a navigation rail in a wide window or a bottom bar in a narrow one. All four
// pages stay alive, so a tab switch keeps the search text and the scroll positions. The screen
// reads the Workspace and the SessionBook from the Scope above it and rebuilds its lists when
// either of them (or the Scope) notifies a change, once per turn of the event loop.

#include "ui/home/home_layout.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QShortcut;
class QStackedWidget;
class QToolButton;

namespace mirun::ui {

class HomePageFrame;
class HostsPage;
class NavigationBar;
class NavigationRail;
class Scope;
class SessionsPage;
class SnippetsPage;

class Home : public QWidget {
    Q_OBJECT

public:
    enum TabIndex { hostsTab = 0, sessionsTab = 1, snippetsTab = 2, settingsTab = 3 };

    explicit Home(QWidget* parent = nullptr);
    ~Home() override;

    int currentTab() const;
    HomeLayout layoutClass() const { return m_layout; }
    // The text scale factor: larger text stacks the action buttons and drops the session cards'
    // artwork. It follows the application's text size unless set here.
    qreal textScale() const { return m_textScale; }
    void setTextScale(qreal scale);
    // The search text of the Hosts tab, trimmed and lower-cased.
    QString query() const;

    NavigationRail* rail() const { return m_rail; }
    NavigationBar* bar() const { return m_bar; }
    HostsPage* hostsPage() const { return m_hosts; }
    SessionsPage* sessionsPage() const { return m_sessions; }
    HomePageFrame* snippetsPage() const { return m_snippets; }
    SnippetsPage* snippetList() const { return m_snippetList; }
    HomePageFrame* settingsPage() const { return m_settings; }
    QToolButton* newSnippetButton() const { return m_newSnippet; }

    // Runs Quick Connect from this screen.
    void runQuickConnect();

signals:
    // Quick Connect was started (a button, or Ctrl+N in the wide layout).
    void quickConnectStarted();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void selectTab(int index);
    void applyTextScale(qreal scale);
    void followApplicationText();
    void applyLayout();
    void attachScope();
    void followSources();
    void scheduleRebuild();
    void rebuild();

    HomeLayout m_layout;
    qreal m_textScale = 1.0;
    bool m_textScaleSet = false;
    bool m_layoutApplied = false;

    NavigationRail* m_rail;
    NavigationBar* m_bar;
    QStackedWidget* m_pages;
    HostsPage* m_hosts;
    SessionsPage* m_sessions;
    SnippetsPage* m_snippetList;
    HomePageFrame* m_snippets;
    HomePageFrame* m_settings;
    QToolButton* m_newSnippet;
    QList<QShortcut*> m_shortcuts;

    QPointer<Scope> m_scope;
    QList<QMetaObject::Connection> m_sourceConnections;
    QTimer m_rebuild;
};

} // namespace mirun::ui
