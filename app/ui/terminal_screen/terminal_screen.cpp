/*
 * Shows the sessions of the book as one page, with header, tab strip, banner and a stack of panes,
 * or a plain notice when no tab is active. User actions change the SessionBook or the Workspace,
 * their changed signals call rebuild(), and rebuild() brings the widgets into line with them. Both
 * come from the Scope, which attach() looks up again whenever the page gets a parent or is shown.
 * Keyboard focus has its own path: focus changes, closed dialogs and page changes queue one pass
 * that returns the focus to the active pane.
 */
#include "ui/terminal_screen/terminal_screen.h"

#include "core/sessions/session_book.h"
#include "core/storage/workspace.h"
#include "ui/appearance/app_theme.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/navigator.h"
#include "ui/files_page/files_page.h"
#include "ui/host_form/host_form.h"
#include "ui/root/scope.h"
#include "ui/snippets/snippets_page.h"
#include "ui/terminal_screen/close_session.h"
#include "ui/terminal_screen/connection_banner.h"
#include "ui/terminal_screen/connection_header.h"
#include "ui/terminal_screen/session_menu.h"
#include "ui/terminal_screen/tab_strip.h"
#include "ui/terminal_screen/terminal_pane.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QSet>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace mirun::ui {

Q_LOGGING_CATEGORY(lcTerminalScreen, "mirun.ui.terminal")

namespace {

const QString sessionsTitle = QStringLiteral("Sessions");
const QString noSessionsText = QStringLiteral("No open sessions");
const QString insertSnippetTitle = QStringLiteral("Insert snippet");

// The flows below run on by themselves after the handler that started them has returned; each
// checks after every wait that the page (and the tab) are still there.
QCoro::Task<> runClose(QPointer<TerminalScreen> screen, QPointer<SessionBook> book,
                       QPointer<SessionTab> tab)
{
    // The caller drops the returned task, so nobody would see an exception that left it; it is
    // logged here instead.
    try {
        QCoro::Task<bool> asking = confirmCloseSession(screen, *tab);
        const bool confirmed = co_await std::move(asking);
        // While the question was open the tab may have been closed another way, so it must still
        // be in the book as well as alive.
        if (!confirmed || !screen || !book || !tab || !book->tabs().contains(tab.data()))
            co_return;
        book->close(tab);
        if (book->tabs().isEmpty()) {
            // The page leaves with its last session, but only if it is on top; otherwise pop()
            // would take away a different page.
            if (Navigator* navigator = Navigator::of(screen);
                navigator && navigator->currentPage() == screen)
                navigator->pop();
        }
    } catch (const std::exception& failure) {
        qCWarning(lcTerminalScreen) << "closing a session failed:" << failure.what();
    }
}

QCoro::Task<> runQuickConnect(QPointer<TerminalScreen> screen, QPointer<SessionBook> book)
{
    try {
        QCoro::Task<std::optional<Host>> asking = showQuickConnect(screen);
        const std::optional<Host> host = co_await std::move(asking);
        // No host means the dialog gave none, and then nothing is added. The new tab reaches the
        // page through the book's changed signal.
        if (host && screen && book)
            book->add(*host);
    } catch (const std::exception& failure) {
        qCWarning(lcTerminalScreen) << "quick connect failed:" << failure.what();
    }
}

// The host is taken by value, so the form keeps its data even if the tab closes while it is open.
QCoro::Task<> runSaveServer(QPointer<TerminalScreen> screen, Host host)
{
    try {
        // The host form saves the profile itself; the page follows through the workspace.
        QCoro::Task<std::optional<Host>> editing = editHost(screen, std::move(host), true);
        co_await std::move(editing);
    } catch (const std::exception& failure) {
        qCWarning(lcTerminalScreen) << "saving the server failed:" << failure.what();
    }
}

} // namespace

// m_paneStack is built on m_paneArea, and members are initialised in the order of their
// declaration, so m_paneArea has to be declared first.
TerminalScreen::TerminalScreen(QWidget* parent)
    : QWidget(parent)
    , m_pages(new QStackedWidget)
    , m_empty(new QWidget)
    , m_emptyBar(new AppBar(sessionsTitle))
    , m_sessions(new QWidget)
    , m_header(new ConnectionHeader)
    , m_strip(new TabStrip)
    , m_banner(new ConnectionBanner)
    , m_paneArea(new QWidget)
    , m_paneStack(new QStackedLayout(m_paneArea))
{
    setObjectName(QStringLiteral("terminalScreen"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);

    auto* emptyText = new QLabel(noSessionsText);
    emptyText->setObjectName(QStringLiteral("noSessionsText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setFont(AppTheme::uiFont(15));
    emptyText->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor::fromRgba(appTheme().palette.mutedText).name()));
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->setSpacing(0);
    emptyColumn->addWidget(m_emptyBar);
    emptyColumn->addWidget(emptyText, 1);

    m_paneArea->setObjectName(QStringLiteral("terminalPanes"));
    m_paneStack->setContentsMargins(0, 0, 0, 0);
    auto* sessionColumn = new QVBoxLayout(m_sessions);
    sessionColumn->setContentsMargins(0, 0, 0, 0);
    sessionColumn->setSpacing(0);
    sessionColumn->addWidget(m_header);
    sessionColumn->addWidget(m_strip);
    sessionColumn->addWidget(m_banner);
    // The only stretching row: the panes get the height that the header, the strip and the banner
    // leave.
    sessionColumn->addWidget(m_paneArea, 1);
    m_banner->hide();

    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_sessions);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pages);

    connect(m_emptyBar, &AppBar::backRequested, this, &TerminalScreen::leave);
    connect(m_header, &ConnectionHeader::backRequested, this, &TerminalScreen::leave);
    // The active tab can be null here and in the menu handlers below; openFiles, saveServer,
    // openSnippets and closeTab each check for it.
    connect(m_header, &ConnectionHeader::filesRequested, this, [this] {
        if (m_book)
            openFiles(m_book->active());
    });
    connect(m_header, &ConnectionHeader::newShellRequested, this, &TerminalScreen::newSession);
    SessionMenu* menu = m_header->sessionMenu();
    connect(menu, &SessionMenu::quickConnectRequested, this, &TerminalScreen::quickConnect);
    connect(menu, &SessionMenu::saveServerRequested, this, [this] {
        if (m_book)
            saveServer(m_book->active());
    });
    connect(menu, &SessionMenu::snippetsRequested, this, [this] {
        if (m_book)
            openSnippets(m_book->active());
    });
    connect(menu, &SessionMenu::newSessionRequested, this, &TerminalScreen::newSession);
    connect(menu, &SessionMenu::closeSessionRequested, this, [this] {
        if (m_book)
            closeTab(m_book->active());
    });
    // The strip only asks. The mark moves to the other tab when the book reports the change and
    // rebuild() runs.
    connect(m_strip, &TabStrip::selectRequested, this, [this](SessionTab* tab) {
        if (m_book)
            m_book->select(tab);
    });
    connect(m_strip, &TabStrip::closeRequested, this, &TerminalScreen::closeTab);
    connect(m_banner, &ConnectionBanner::reconnectRequested, this, [this] {
        if (m_book && m_book->active())
            m_book->connect(m_book->active());
    });

    // The terminal of the active tab holds the keys whenever no dialog is open: after a dialog,
    // a click on the chrome or a reconnect the next key still reaches the shell.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget*, QWidget* now) { keepTerminalFocus(now); });

    // There is no book yet, so this shows the empty page.
    rebuild();
}

TerminalScreen::~TerminalScreen()
{
    // The panes' views give up the focus while QWidget deletes them, after this screen's own
    // members are gone; the watch must not run then.
    disconnect(m_focusWatch);
}

void TerminalScreen::keepTerminalFocus(QWidget* now)
{
    if (!isVisible() || !m_book || !m_book->active())
        return;
    // Focus elsewhere (a dialog, another page) and the search field keep it.
    if (now && (!isAncestorOf(now) || qobject_cast<QLineEdit*>(now)))
        return;
    // Focus anywhere inside the active pane may stay. A null `now`, meaning that no widget has the
    // focus, passes both checks and queues a refocus.
    if (TerminalPane* pane = paneFor(m_book->active()); pane && now && pane->isAncestorOf(now))
        return;
    scheduleTerminalFocus();
}

void TerminalScreen::scheduleTerminalFocus()
{
    // Several focus changes within one event lead to a single refocus.
    if (m_focusPending)
        return;
    m_focusPending = true;
    // Once the event that moved the focus is over: a closing dialog is hidden by then.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the focus moves, so that a change caused by the refocus itself can queue
        // another pass.
        m_focusPending = false;
        // The active tab is looked up when the timer fires, as it may have changed since the call.
        // refocusTerminal then decides whether the pane may have the focus.
        if (TerminalPane* pane = m_book ? paneFor(m_book->active()) : nullptr)
            pane->refocusTerminal();
    });
}

bool TerminalScreen::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The page usually gets its parent (and so its Scope) after it was made.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        attach();
        Navigator* navigator = Navigator::of(this);
        // The page can be shown many times under the same navigator; comparing with the watched
        // one keeps the signals from being connected twice.
        if (navigator && m_watchedNavigator != navigator) {
            if (m_watchedNavigator)
                disconnect(m_watchedNavigator, nullptr, this, nullptr);
            m_watchedNavigator = navigator;
            connect(navigator, &Navigator::modalClosed, this,
                    &TerminalScreen::scheduleTerminalFocus);
            connect(navigator, &Navigator::pagesChanged, this,
                    &TerminalScreen::scheduleTerminalFocus);
        }
    }
    return handled;
}

void TerminalScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_banner->fitToWindow();
}

void TerminalScreen::attach()
{
    Scope* scope = Scope::find(this);
    // The same Scope object can come to hold another workspace or book, so comparing the Scope
    // alone would leave the page connected to the old ones.
    if (scope == m_scope &&
        (!scope || (scope->workspace() == m_workspace && scope->book() == m_book)))
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_scope = scope;
    m_workspace = scope ? scope->workspace() : nullptr;
    m_book = scope ? scope->book() : nullptr;
    if (scope) {
        m_connections.append(connect(scope, &Scope::changed, this, &TerminalScreen::attach));
        if (m_workspace)
            m_connections.append(
                connect(m_workspace, &Workspace::changed, this, &TerminalScreen::rebuild));
        if (m_book)
            m_connections.append(
                connect(m_book, &SessionBook::changed, this, &TerminalScreen::rebuild));
    }
    // Needed without a book as well: syncPanes then sees no tabs and removes the panes left from
    // the former book.
    rebuild();
}

bool TerminalScreen::showsSessions() const
{
    return m_pages->currentWidget() == m_sessions;
}

QList<TerminalPane*> TerminalScreen::panes() const
{
    QList<TerminalPane*> list;
    // Read from the stack and not from m_panes, so the list follows the stack's order.
    for (int index = 0; index < m_paneStack->count(); ++index) {
        if (auto* pane = qobject_cast<TerminalPane*>(m_paneStack->widget(index)))
            list.append(pane);
    }
    return list;
}

TerminalPane* TerminalScreen::paneFor(const SessionTab* tab) const
{
    // Gives null for a null tab, for an id without a pane and for a pane that has been deleted, so
    // callers have to check.
    return tab ? m_panes.value(tab->id()).data() : nullptr;
}

void TerminalScreen::rebuild()
{
    // Comes first, so that a new active tab has its pane by the time paneFor looks for it, and so
    // that panes of closed tabs go even when no tab is active.
    syncPanes();
    SessionTab* active = m_book ? m_book->active() : nullptr;
    if (!active) {
        m_pages->setCurrentWidget(m_empty);
        return;
    }
    // Without a workspace there is nothing to look the host up in, and it counts as saved.
    m_header->setTab(*active, m_workspace ? m_workspace->isSaved(active->host()) : true);
    m_strip->setBook(*m_book);
    const bool online = active->status() == SessionStatus::online;
    // The banner is hidden for an online tab, so it is given a tab only when it is about to be
    // seen.
    if (!online)
        m_banner->setTab(*active);
    m_banner->setVisible(!online);
    if (TerminalPane* pane = paneFor(active))
        m_paneStack->setCurrentWidget(pane);
    m_pages->setCurrentWidget(m_sessions);
}

void TerminalScreen::syncPanes()
{
    const QList<SessionTab*> tabs = m_book ? m_book->tabs() : QList<SessionTab*>();
    SessionTab* active = m_book ? m_book->active() : nullptr;
    const QStringList keys = m_workspace ? m_workspace->preferences().keys : QStringList();
    const double fontSize =
        m_workspace ? m_workspace->preferences().fontSize : Preferences().fontSize;
    // Compared before the old values are overwritten; existing panes are given preferences only
    // when one of the two differs.
    const bool preferencesChanged = m_keys != keys || m_fontSize != fontSize;
    m_keys = keys;
    m_fontSize = fontSize;

    // Collects the ids of the tabs now in the book; panes whose id is not among them are removed
    // in the second loop.
    QSet<QString> live;
    for (qsizetype index = 0; index < tabs.size(); ++index) {
        SessionTab* tab = tabs[index];
        live.insert(tab->id());
        QPointer<TerminalPane> pane = m_panes.value(tab->id());
        if (!pane) {
            pane = new TerminalPane(tab, keys, fontSize, tab == active);
            pane->setObjectName(QStringLiteral("terminalPane"));
            // The pane goes in at its tab's index, held to the number of panes stacked. A third
            // tab with two panes in place gives min(2, 2) = 2, the end of the stack.
            m_paneStack->insertWidget(int(qMin(index, qsizetype(m_paneStack->count()))), pane);
            m_panes.insert(tab->id(), pane);
            // The constructor already received the preferences and the active state, so the
            // updates below are for existing panes.
            continue;
        }
        if (preferencesChanged)
            pane->setPreferences(keys, fontSize);
        // When this makes a pane active, it queues its own refocus, which runs after rebuild() has
        // brought the pane to the front.
        pane->setActive(tab == active);
    }
    for (auto entry = m_panes.begin(); entry != m_panes.end();) {
        // An entry whose pane was deleted elsewhere is dropped too, although its tab may live.
        if (live.contains(entry.key()) && entry.value()) {
            ++entry;
            continue;
        }
        if (TerminalPane* pane = entry.value()) {
            // Its tab is gone: out of sight at once, deleted once the current event is done.
            pane->hide();
            m_paneStack->removeWidget(pane);
            pane->deleteLater();
        }
        // erase returns the entry after the removed one, so the loop advances itself only in the
        // branch that keeps an entry.
        entry = m_panes.erase(entry);
    }
}

void TerminalScreen::leave()
{
    // A second back request, arriving when this page is no longer on top, must not pop another
    // one.
    if (Navigator* navigator = Navigator::of(this); navigator && navigator->currentPage() == this)
        navigator->pop();
}

void TerminalScreen::closeTab(SessionTab* tab)
{
    // runClose dereferences the tab before its first wait, so a null tab has to be stopped here.
    if (!tab || !m_book)
        return;
    runClose(QPointer<TerminalScreen>(this), m_book, QPointer<SessionTab>(tab));
}

void TerminalScreen::openFiles(SessionTab* tab)
{
    // Unlike saving the server, which needs only the tab's host data, browsing files needs the
    // connection.
    if (!tab || tab->status() != SessionStatus::online)
        return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    navigator->push(new FilesPage(tab, m_book));
}

void TerminalScreen::quickConnect()
{
    runQuickConnect(QPointer<TerminalScreen>(this), m_book);
}

void TerminalScreen::saveServer(SessionTab* tab)
{
    if (tab)
        runSaveServer(QPointer<TerminalScreen>(this), tab->host());
}

void TerminalScreen::openSnippets(SessionTab* tab)
{
    // A snippet goes into the tab's terminal, so the page opens only while the tab is online.
    if (!tab || tab->status() != SessionStatus::online)
        return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto* page = new AppBarPage(insertSnippetTitle);
    page->setObjectName(QStringLiteral("insertSnippetPage"));
    auto* list = new SnippetsPage(tab);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->addWidget(list);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the scroll area; otherwise it would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    page->body()->addWidget(scroll, 1);
    // Inserted: back to the terminal, where the user reads the command and presses Enter.
    connect(list, &SnippetsPage::inserted, page, [page] {
        // The check makes sure that pop() removes this page and not one opened above it.
        if (Navigator* pages = Navigator::of(page); pages && pages->currentPage() == page)
            pages->pop();
    });
    navigator->push(page);
}

void TerminalScreen::newSession()
{
    // Opens another session to the active tab's host; without an active tab there is no host to
    // take, and nothing happens.
    if (m_book && m_book->active())
        m_book->add(m_book->active()->host());
}

} // namespace mirun::ui
