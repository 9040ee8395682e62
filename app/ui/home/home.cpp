/*
 * Builds the home screen: four pages in a stack, reached through a side rail on wide layouts and a
 * bottom bar on narrow ones. Clicks on either navigation go through selectTab, which keeps the two
 * and the stack in step. Size and on-screen keyboard changes go through applyLayout, which acts
 * only when the layout class changes. Data arrives through the Scope: attachScope finds it,
 * followSources connects to its workspace and session book, and their changes are gathered by a
 * timer into one rebuild of the hosts and sessions pages.
 */
#include "ui/home/home.h"

#include "core/sessions/session_book.h"
#include "core/storage/workspace.h"
#include "ui/appearance/app_theme.h"
#include "ui/appearance/text_scale.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/app_icons.h"
#include "ui/common/navigator.h"
#include "ui/home/home_actions.h"
#include "ui/home/home_navigation.h"
#include "ui/home/hosts_page.h"
#include "ui/home/sessions_page.h"
#include "ui/root/scope.h"
#include "ui/settings/settings_page.h"
#include "ui/snippets/snippet_actions.h"
#include "ui/snippets/snippets_page.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

// Takes the list from outside instead of making it, because Home keeps its own pointer to it for
// the inserted signal.
HomePageFrame* snippetsFrame(SnippetsPage* list)
{
    auto* page = new HomePageFrame(QStringLiteral("Snippets"), HomePageFrame::Brand::lockup);
    page->setObjectName(QStringLiteral("snippetsPage"));
    page->content()->addSpacing(8);
    page->content()->addWidget(list);
    page->content()->addStretch(1);
    return page;
}

HomePageFrame* settingsFrame()
{
    auto* page = new HomePageFrame(QStringLiteral("Settings"), HomePageFrame::Brand::lockup);
    page->setObjectName(QStringLiteral("settingsPage"));
    page->content()->addSpacing(8);
    page->content()->addWidget(new SettingsPage);
    page->content()->addStretch(1);
    return page;
}

} // namespace

// The list has to exist before snippetsFrame places it in its page. C++ initialises members in the
// order the class declares them, not the order written here, so m_snippetList must stay declared
// above m_snippets.
Home::Home(QWidget* parent)
    : QWidget(parent)
    , m_rail(new NavigationRail)
    , m_bar(new NavigationBar)
    , m_pages(new QStackedWidget)
    , m_hosts(new HostsPage(this))
    , m_sessions(new SessionsPage(this))
    , m_snippetList(new SnippetsPage)
    , m_snippets(snippetsFrame(m_snippetList))
    , m_settings(settingsFrame())
    , m_newSnippet(new QToolButton)
{
    setObjectName(QStringLiteral("home"));
    setAccessibleName(QStringLiteral("Home"));

    m_newSnippet->setObjectName(QStringLiteral("newSnippet"));
    m_newSnippet->setToolTip(SnippetTexts::newSnippet);
    m_newSnippet->setAccessibleName(SnippetTexts::newSnippet);
    m_newSnippet->setIcon(appIcon(AppIcon::add, QColor::fromRgba(appTheme().palette.text)));
    m_newSnippet->setIconSize(QSize(24, 24));
    m_newSnippet->setFixedSize(48, 48);
    m_newSnippet->setAutoRaise(true);
    m_newSnippet->setCursor(Qt::PointingHandCursor);
    m_snippets->addHeaderAction(m_newSnippet);
    connect(m_newSnippet, &QToolButton::clicked, this, [this] { editSnippet(this); });
    // A snippet typed into the selected session: show that session.
    connect(m_snippetList, &SnippetsPage::inserted, this, [this](SessionTab* tab) {
        if (tab)
            openTab(this, tab);
    });

    // The order sets the tab numbers: 0 hosts, 1 sessions, 2 snippets, 3 settings. The rail and
    // the bar are given the same numbers, so a change here has to be matched there. The casts give
    // the list the single element type it needs.
    for (QWidget* page : {static_cast<QWidget*>(m_hosts), static_cast<QWidget*>(m_sessions),
                          static_cast<QWidget*>(m_snippets), static_cast<QWidget*>(m_settings)})
        m_pages->addWidget(page);
    m_pages->setObjectName(QStringLiteral("homePages"));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rail);
    row->addWidget(m_pages, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row, 1);
    column->addWidget(m_bar);

    connect(m_rail, &NavigationItems::selected, this, &Home::selectTab);
    connect(m_bar, &NavigationItems::selected, this, &Home::selectTab);
    connect(m_hosts, &HostsPage::quickConnectRequested, this, &Home::runQuickConnect);
    connect(m_sessions, &SessionsPage::quickConnectRequested, this, &Home::runQuickConnect);

    // Only the wide layout has the keyboard shortcut; a hidden home (under the terminal screen)
    // does not take it.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::META | Qt::Key_N)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // A dialog above the home screen (Quick Connect itself, a question) keeps the keys.
            const Navigator* navigator = Navigator::of(this);
            if (navigator && !navigator->modals().isEmpty())
                return;
            runQuickConnect();
        });
        m_shortcuts.append(shortcut);
    }
    // The on-screen keyboard can appear without a resize of this widget, so its visibility
    // triggers a layout check of its own.
    if (QInputMethod* input = QGuiApplication::inputMethod())
        connect(input, &QInputMethod::visibleChanged, this, &Home::applyLayout);

    m_rebuild.setSingleShot(true);
    // A zero interval fires once control is back in the event loop, after the signal handlers now
    // running have returned.
    m_rebuild.setInterval(0);
    connect(&m_rebuild, &QTimer::timeout, this, &Home::rebuild);
    followApplicationText();
    applyLayout();
}

Home::~Home() = default;

int Home::currentTab() const
{
    return m_pages->currentIndex();
}

// An explicit scale wins over the application font: the flag makes followApplicationText return
// early from then on.
void Home::setTextScale(qreal scale)
{
    m_textScaleSet = true;
    applyTextScale(scale);
}

void Home::applyTextScale(qreal scale)
{
    m_textScale = scale;
    m_hosts->setTextScale(scale);
    m_sessions->setTextScale(scale);
}

void Home::followApplicationText()
{
    if (m_textScaleSet)
        return;
    const qreal scale = applicationTextScale();
    // This runs on each resize, so the pages are only given a scale that really differs.
    if (!qFuzzyCompare(scale, m_textScale))
        applyTextScale(scale);
}

QString Home::query() const
{
    return m_hosts->query();
}

void Home::runQuickConnect()
{
    // Emitted before the dialog opens, so listeners hear of it first whether the request came from
    // a page or from the shortcut.
    emit quickConnectStarted();
    quick(this);
}

// An index outside the stack is ignored: with four pages, -1 and 4 change nothing. The hidden
// navigation is updated too, so it shows the right tab when a resize swaps the two.
void Home::selectTab(int index)
{
    if (index < 0 || index >= m_pages->count())
        return;
    m_pages->setCurrentIndex(index);
    m_rail->setCurrent(index);
    m_bar->setCurrent(index);
}

bool Home::event(QEvent* event)
{
    // The base class handles the event first and its answer is returned unchanged; the work below
    // only observes the event.
    const bool handled = QWidget::event(event);
    // The home page is made before it is placed under the application's Scope.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        attachScope();
    // Under a style sheet a new application font reaches no widget by an event of its own, so
    // the text size is read again whenever the screen is shown or resized.
    if (event->type() == QEvent::Show || event->type() == QEvent::ApplicationFontChange)
        followApplicationText();
    return handled;
}

void Home::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followApplicationText();
    applyLayout();
}

void Home::applyLayout()
{
    const QInputMethod* input = QGuiApplication::inputMethod();
    const HomeLayout layout = HomeLayout::classify(width(), height(), input && input->isVisible());
    // The first call must get through even if the classified layout equals the initial m_layout,
    // or the rail, bar and shortcuts would never be set up; m_layoutApplied sees to that. Later
    // calls within the same class stop here, which keeps dragging a window edge cheap.
    if (m_layoutApplied && layout == m_layout)
        return;
    m_layoutApplied = true;
    m_layout = layout;
    m_rail->setVisible(layout.wide);
    m_rail->setExtended(layout.extendedRail);
    m_bar->setVisible(!layout.wide);
    // A disabled shortcut leaves its keys free for other use while the layout is narrow.
    for (QShortcut* shortcut : std::as_const(m_shortcuts))
        shortcut->setEnabled(layout.wide);
    m_hosts->applyHomeLayout(layout);
    m_sessions->applyHomeLayout(layout);
    m_snippets->applyLayout(layout);
    m_settings->applyLayout(layout);
}

// May be called as often as events arrive, since an unchanged Scope returns at once. A move to
// another Scope first cuts the connections to the old one, so its later changes no longer reach
// this screen.
void Home::attachScope()
{
    Scope* scope = Scope::find(this);
    if (scope == m_scope)
        return;
    if (m_scope)
        disconnect(m_scope, nullptr, this, nullptr);
    m_scope = scope;
    if (m_scope)
        connect(m_scope, &Scope::changed, this, &Home::followSources);
    followSources();
}

void Home::followSources()
{
    // The handles are stored because the Scope may already point to a different workspace or book,
    // leaving no other way to reach the old connections. Without this step, following the same
    // source twice would connect it twice.
    for (const QMetaObject::Connection& connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    if (m_scope) {
        if (Workspace* workspace = m_scope->workspace())
            m_sourceConnections.append(
                connect(workspace, &Workspace::changed, this, &Home::scheduleRebuild));
        if (SessionBook* book = m_scope->book())
            m_sourceConnections.append(
                connect(book, &SessionBook::changed, this, &Home::scheduleRebuild));
    }
    // Needed even when no source was found, so that the pages drop what they showed from the
    // previous one.
    scheduleRebuild();
}

void Home::scheduleRebuild()
{
    // Notifications come in bursts (a connection logs and changes status at once) and may come
    // from inside a tile's own action; one rebuild on the next turn covers them all.
    if (!m_rebuild.isActive())
        m_rebuild.start();
}

// Reads the workspace and the book when the timer fires, not when the change was announced, so a
// source swapped in between is the one shown. Without a Scope both are null and are passed on as
// such. The snippets and settings pages are not refreshed from here.
void Home::rebuild()
{
    Workspace* workspace = m_scope ? m_scope->workspace() : nullptr;
    SessionBook* book = m_scope ? m_scope->book() : nullptr;
    m_hosts->rebuild(workspace, book);
    m_sessions->rebuild(book);
}

} // namespace mirun::ui
