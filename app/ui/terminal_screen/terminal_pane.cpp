/*
 * Binds one session tab's terminal to a view, a search row and a tools bar, and carries keys,
 * touches and tool clicks to it. Keys meet handleKey first: it takes the pane's own shortcuts and
 * leaves the rest to the view, while the editing shortcuts and the tool buttons meet in useTool,
 * which checks that the pane is active and the tab online. Whatever depends on the connection, the
 * Scope or the preferences is reapplied by sync(), which can run repeatedly. The tab may be
 * destroyed before the pane, so access to it goes through the guarded m_tab and m_terminal is
 * cleared when that happens.
 */
#include "ui/terminal_screen/terminal_pane.h"

#include "core/sessions/session_book.h"
#include "core/sessions/session_tab.h"
#include "core/storage/workspace.h"
#include "core/terminal/buffer.h"
#include "ui/common/message_bar.h"
#include "ui/common/modal_route.h"
#include "ui/common/navigator.h"
#include "ui/root/scope.h"
#include "ui/terminal/terminal_view.h"
#include "ui/terminal_screen/paste_review.h"
#include "ui/terminal_screen/terminal_search_row.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTimer>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <cmath>

Q_LOGGING_CATEGORY(lcTerminalPane, "mirun.ui.pane")

namespace mirun::ui {

namespace {

// Both the space between a message and the tools bar and the least distance a message keeps from
// the host's bottom edge.
constexpr int messageGap = 8;

// Which pane has installed its callbacks on a terminal: a pane that goes away removes them only
// when they are still its own (the screen may already have built the tab's next pane).
QHash<const PhoneTerminal*, const TerminalPane*>& callbackOwners()
{
    // One map for all panes, keyed by the terminal's address. The entry has to go when the
    // terminal does, since the key by itself says nothing about whether the object still lives.
    static QHash<const PhoneTerminal*, const TerminalPane*> owners;
    return owners;
}

} // namespace

// A null tab is allowed: the pane then has no terminal and no callbacks, and stays read-only.
TerminalPane::TerminalPane(SessionTab* tab, QStringList keys, double fontSize, bool active,
                           QWidget* parent)
    : QWidget(parent)
    , m_tab(tab)
    , m_terminal(tab ? &tab->terminal() : nullptr)
    , m_keys(std::move(keys))
    , m_fontSize(fontSize)
    , m_active(active)
    , m_searchRow(new TerminalSearchRow)
    , m_view(new TerminalView)
    , m_tools(new TerminalToolsBar)
{
    setObjectName(QStringLiteral("terminalPane"));
    setAccessibleName(tab ? tab->host().endpoint.display() : QString());

    m_view->setObjectName(QStringLiteral("terminalView"));
    m_view->setAccessibleName(QStringLiteral("Terminal"));
    m_view->setPadding(TerminalView::defaultPadding);
    // In a short window the pane gives way before the page's banner and chrome do; the terminal
    // keeps at least one row.
    m_view->setMinimumSize(1, 1);
    setMinimumSize(1, 1);
    // Without this attribute Qt does not deliver touch events to the viewport, and the pinch would
    // see nothing.
    m_view->viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    // The filter sees the viewport's touches and its paints before the viewport does; the first
    // feed the pinch, the second start the scroll restore.
    m_view->viewport()->installEventFilter(this);
    m_view->setKeyHandler([this](QKeyEvent* event) { return handleKey(event); });
    // The view keeps these callbacks for as long as it lives, which can be longer than the tab;
    // with the guard, input after the tab's end is dropped.
    QPointer<SessionTab> guarded(tab);
    m_view->setKeyInput([guarded](TerminalKey key, KeyModifiers modifiers) {
        if (guarded)
            guarded->terminal().keyInput(key, modifiers.shift, modifiers.alt, modifiers.ctrl);
    });
    m_view->setTextInput([guarded](const QString& text) {
        if (guarded)
            guarded->terminal().textInput(text);
    });
    if (tab)
        m_view->setTerminal(&tab->terminal().terminal(), &tab->controller());
    connect(m_view, &TerminalView::scrolled, this, &TerminalPane::rememberScroll);

    m_searchRow->hide();
    connect(m_searchRow, &TerminalSearchRow::queryEdited, this, &TerminalPane::runSearch);
    connect(m_searchRow, &TerminalSearchRow::nextRequested, this, [this] { moveMatch(true); });
    connect(m_searchRow, &TerminalSearchRow::previousRequested, this, [this] { moveMatch(false); });
    connect(m_searchRow, &TerminalSearchRow::closeRequested, this, &TerminalPane::closeSearch);
    connect(m_tools, &TerminalToolsBar::toolUsed, this, &TerminalPane::useTool);

    // The three widgets were created without a parent; adding them to this layout makes the pane
    // their owner. Only the view stretches.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_searchRow);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_tools);

    if (tab) {
        installCallbacks();
        // QPointers are already cleared when destroyed is emitted, so m_tab is null here and
        // sync() sees the tab as offline. The terminal's address serves only as a key and is not
        // dereferenced, and the highlight id is dropped without asking the controller, which went
        // with the tab.
        connect(tab, &QObject::destroyed, this, [this] {
            callbackOwners().remove(m_terminal);
            m_terminal = nullptr;
            m_highlight.reset();
            sync();
        });
    }
    applyFontSize();
    // m_active already holds this value, so this sets the focus policy but queues no refocus;
    // showEvent does that.
    setActive(active);
    // The pane may not have a parent yet and then finds no Scope, which is why showEvent repeats
    // this step and the next.
    attachScope();
    sync();
}

TerminalPane::~TerminalPane()
{
    // The highlight lives in the tab's controller, so it would stay on the terminal after the pane
    // has gone.
    removeHighlight();
    removeCallbacks();
}

SessionTab* TerminalPane::tab() const
{
    return m_tab.data();
}

// --- Callbacks on the tab's terminal ---------------------------------------------------------

void TerminalPane::installCallbacks()
{
    if (!m_terminal)
        return;
    // Replaces the entry of an earlier pane on the same terminal. If pane A is followed by pane B,
    // the map now names B, and A's removeCallbacks leaves B's callbacks alone.
    callbackOwners().insert(m_terminal, this);
    QPointer<TerminalPane> pane(this);
    // No key row is shown on the desktop, but the pending modifiers may still be cleared.
    m_terminal->setModifiersChanged([pane] {
        if (pane)
            pane->update();
    });
    m_terminal->setPasteReview([pane](const QString& text) {
        // Everything the dialog needs is read now: the pane may be gone by the time it answers.
        const QString endpoint =
            pane && pane->m_tab ? pane->m_tab->host().endpoint.display() : QString();
        return reviewPaste(pane.data(), endpoint, text);
    });
}

void TerminalPane::removeCallbacks()
{
    if (!m_terminal || callbackOwners().value(m_terminal) != this)
        return;
    callbackOwners().remove(m_terminal);
    m_terminal->setModifiersChanged({});
    m_terminal->setPasteReview({});
}

// --- Scope and state -------------------------------------------------------------------------

void TerminalPane::attachScope()
{
    Scope* scope = Scope::find(this);
    // An empty connection list means that no Scope has been attached so far, so the search result
    // is taken up even when it equals m_scope.
    if (scope == m_scope && !m_scopeConnections.isEmpty())
        return;
    for (const auto& connection : std::as_const(m_scopeConnections))
        disconnect(connection);
    m_scopeConnections.clear();
    m_scope = scope;
    if (!scope)
        return;
    m_scopeConnections.append(connect(scope, &Scope::changed, this, [this] {
        // Another book or workspace: connect to those instead.
        m_scope.clear();
        // With m_scope cleared, the early return no longer matches the same Scope object, so the
        // connections are made again to its new book and workspace.
        attachScope();
        sync();
    }));
    if (SessionBook* book = scope->book())
        m_scopeConnections.append(connect(book, &SessionBook::changed, this, &TerminalPane::sync));
    if (Workspace* workspace = scope->workspace())
        m_scopeConnections.append(
            connect(workspace, &Workspace::changed, this, &TerminalPane::sync));
}

bool TerminalPane::online() const
{
    return m_tab && m_tab->status() == SessionStatus::online;
}

void TerminalPane::sync()
{
    const bool isOnline = online();
    // While the tab is not online the view takes no input, but its output can still be read,
    // selected and searched.
    m_view->setReadOnly(!isOnline);
    m_tools->setOnline(isOnline);
    m_tools->setSearchOpen(m_searchOpen);

    // The command colours follow the preference; without a workspace the default (on) holds.
    const Workspace* workspace = m_scope ? m_scope->workspace() : nullptr;
    const bool colours = m_tab && (!workspace || workspace->preferences().commandColors);
    // m_commandColors starts empty, which differs from both true and false, so the first sync sets
    // the source in either case. Later ones touch it only when the value changes.
    if (m_commandColors != colours) {
        m_commandColors = colours;
        if (colours) {
            // The view may ask for colours after the tab has gone; it then gets an empty
            // RowColors.
            QPointer<SessionTab> tab(m_tab);
            m_view->setForegroundSource([tab](Row first, Row last) {
                return tab ? tab->terminal().commandColors().desktopVisible(first, last)
                           : RowColors();
            });
        } else {
            m_view->setForegroundSource({});
        }
    }
    applyFontSize();
}

void TerminalPane::setActive(bool active)
{
    // Only the step from inactive to active moves the focus, so a repeated setActive(true) from a
    // rebuild does not disturb it.
    const bool became = active && !m_active;
    m_active = active;
    // Panes in the background keep their output but never take the focus.
    m_view->setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    if (!active && m_view->hasFocus())
        m_view->clearFocus();
    // Queued because the screen calls this before it makes the pane the current one in its stack;
    // until then the pane is not visible and refocusTerminal would do nothing.
    if (became)
        QTimer::singleShot(0, this, &TerminalPane::refocusTerminal);
}

void TerminalPane::setPreferences(QStringList keys, double fontSize)
{
    m_keys = std::move(keys);
    // A tab with its own zoom keeps it; the new size shows only on a tab without one.
    m_fontSize = fontSize;
    applyFontSize();
}

double TerminalPane::fontSize() const
{
    // With a preference of 14 and a tab zoomed to 18 this gives 18; without a zoom it gives 14.
    return m_tab && m_tab->fontSize ? *m_tab->fontSize : m_fontSize;
}

void TerminalPane::applyFontSize()
{
    m_view->setFontSize(fontSize());
}

void TerminalPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    attachScope();
    sync();
    if (m_active)
        QTimer::singleShot(0, this, &TerminalPane::refocusTerminal);
}

bool TerminalPane::isCurrentPage() const
{
    const Navigator* navigator = Navigator::of(this);
    // A pane placed outside a Navigator has no pages or dialogs to compete with and counts as
    // current.
    if (!navigator)
        return true;
    // A dialog that is closed but still listed does not block the focus.
    for (const ModalRoute* modal : navigator->modals())
        if (!modal->isClosed())
            return false;
    const QWidget* page = navigator->currentPage();
    return page && (page == this || page->isAncestorOf(this));
}

void TerminalPane::refocusTerminal()
{
    // An open search row keeps the focus in its field, and a hidden, inactive or covered pane must
    // not take it from whatever the user is working in.
    if (!isVisible() || !m_active || m_searchOpen || !isCurrentPage())
        return;
    m_view->setFocus(Qt::OtherFocusReason);
}

void TerminalPane::showMessage(const QString& text)
{
    // Above the tools bar, wherever the host's bottom edge is.
    QWidget* host = Navigator::hostFor(this);
    if (!host)
        return;
    // The distance is counted from the host's bottom edge. With a host 800 high and the bar's top
    // at 750 it is 800 - 750 + 8 = 58; with the top at 820, below the edge, the sum is -12 and
    // messageGap is used instead.
    const int barTop = m_tools->mapTo(host, QPoint(0, 0)).y();
    message(this, text, std::max(messageGap, host->height() - barTop + messageGap));
}

// --- Keys and tools --------------------------------------------------------------------------

bool TerminalPane::handleKey(QKeyEvent* event)
{
    // True means the key is taken, so an inactive pane swallows it and nothing reaches its
    // terminal.
    if (!m_active)
        return true;
    const PaneShortcut shortcut = paneShortcutFor(*event);
    // A held shortcut acts once: its auto-repeats are taken and dropped, so holding Ctrl+Tab
    // does not race through the tabs, nor a held paste send the clipboard again and again.
    if (shortcut != PaneShortcut::none && event->isAutoRepeat())
        return true;
    switch (shortcut) {
    case PaneShortcut::nextTab:
        cycleTab(1);
        return true;
    case PaneShortcut::previousTab:
        cycleTab(-1);
        return true;
    case PaneShortcut::find:
        useTool(TerminalTool::find);
        return true;
    case PaneShortcut::selectAll:
        useTool(TerminalTool::selectAll);
        return true;
    case PaneShortcut::paste:
        // Paste needs the connection; useTool does nothing while the tab is down.
        useTool(TerminalTool::paste);
        return true;
    case PaneShortcut::none:
        return false;
    }
    return false;
}

void TerminalPane::cycleTab(int step)
{
    SessionBook* book = m_scope ? m_scope->book() : nullptr;
    if (!book || !m_tab)
        return;
    const QList<SessionTab*> tabs = book->tabs();
    const qsizetype index = tabs.indexOf(m_tab.data());
    // The book may have dropped this tab while its pane is still waiting to be deleted.
    if (index < 0)
        return;
    const qsizetype count = tabs.size();
    // Adding count keeps the left side from going negative, as % would keep the sign. With three
    // tabs, stepping back from index 0 gives (0 - 1 + 3) % 3 = 2, and stepping on from 2 gives (2
    // + 1 + 3) % 3 = 0.
    book->select(tabs[(index + step + count) % count]);
}

void TerminalPane::useTool(TerminalTool tool)
{
    if (!m_active || !m_tab)
        return;
    // Tools marked offline work on what is already in the buffer or the window, so they stay
    // usable without a connection.
    if (!online() && !toolInfo(tool).offline)
        return;
    switch (tool) {
    case TerminalTool::selectAll:
        m_view->selectAll();
        refocusTerminal();
        break;
    case TerminalTool::copy:
        copy();
        refocusTerminal();
        break;
    case TerminalTool::paste:
        paste();
        refocusTerminal();
        break;
    case TerminalTool::clear:
        // Clear sends Ctrl+L to the shell and leaves the redraw to it; the local buffer is not
        // touched here.
        sendShortcut(TerminalKey::keyL, true);
        break;
    case TerminalTool::previous:
        sendShortcut(TerminalKey::up, false);
        break;
    case TerminalTool::interrupt:
        sendShortcut(TerminalKey::keyC, true);
        break;
    case TerminalTool::find:
        openSearch();
        break;
    case TerminalTool::keyboard: {
        QInputMethod* input = QGuiApplication::inputMethod();
        if (input->isVisible()) {
            input->hide();
        } else {
            // The input method serves the focused widget, so the view needs the focus before the
            // keyboard is shown. refocusTerminal would not do, as it returns while the search is
            // open.
            m_view->setFocus(Qt::OtherFocusReason);
            input->show();
        }
        break;
    }
    }
}

void TerminalPane::sendShortcut(TerminalKey key, bool ctrl)
{
    if (!m_tab)
        return;
    m_tab->terminal().sendShortcut(key, ctrl);
    // The user may have scrolled up; the answer to the key appears at the bottom.
    m_view->scrollToBottom();
    refocusTerminal();
}

void TerminalPane::paste()
{
    if (!m_tab)
        return;
    const QString text = QGuiApplication::clipboard()->text();
    // The text is empty when the clipboard holds, say, only an image; nothing is sent then.
    if (!text.isEmpty())
        m_tab->terminal().paste(text);
}

void TerminalPane::copy()
{
    if (!m_view->copySelection())
        showMessage(QStringLiteral("Drag across terminal text to select it."));
    else
        showMessage(QStringLiteral("Selection copied."));
}

// --- Search ----------------------------------------------------------------------------------

void TerminalPane::openSearch()
{
    // Set before the focus moves, so that a refocus still in the queue does not pull it out of the
    // search field.
    m_searchOpen = true;
    m_searchRow->show();
    m_tools->setSearchOpen(true);
    // Shows the count kept from the last search. Its highlight was removed on closing and returns
    // with the next query or move.
    showCounter();
    m_searchRow->field()->setFocus(Qt::OtherFocusReason);
    m_searchRow->field()->selectAll();
}

void TerminalPane::closeSearch()
{
    // Has to be false before refocusTerminal below, which does nothing while the search is open.
    m_searchOpen = false;
    m_searchRow->hide();
    m_tools->setSearchOpen(false);
    removeHighlight();
    // The query and matches stay for the next time the row opens.
    refocusTerminal();
}

void TerminalPane::runSearch(const QString& query)
{
    if (!m_tab)
        return;
    m_search.run(m_tab->terminal().terminal().buffer(), query);
    showCounter();
    reveal();
}

void TerminalPane::moveMatch(bool forward)
{
    if (forward)
        m_search.next();
    else
        m_search.previous();
    showCounter();
    reveal();
}

void TerminalPane::showCounter()
{
    m_searchRow->showCounter(m_search.counterText(), !m_search.matches().isEmpty());
}

void TerminalPane::removeHighlight()
{
    if (m_highlight && m_tab)
        m_tab->controller().removeHighlight(*m_highlight);
    // The id is forgotten even when the tab is gone, so it is never used on a controller twice.
    m_highlight.reset();
}

void TerminalPane::reveal()
{
    removeHighlight();
    const std::optional<SearchMatch> match = m_search.current();
    // The buffer may hold fewer lines than when the search ran; a match whose row is past the end
    // is not highlighted or scrolled to.
    if (m_tab && match && match->row.value < m_tab->terminal().terminal().buffer().lineCount()) {
        m_highlight = m_tab->controller().addHighlight(
            match->row, match->startColumn, match->endColumn, TerminalSearchState::highlightColor);
        m_view->setScrollOffset(revealOffset(match->row.value, m_view->lineHeight(),
                                             m_view->viewport()->height(),
                                             m_view->maximumScrollOffset()));
    }
    // Runs without a match too, so that the highlight just removed disappears from the screen.
    m_view->viewport()->update();
}

// --- Pinch and scroll memory -----------------------------------------------------------------

bool TerminalPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        // Touches stop here: Qt sends the updates and the end of a sequence only if its begin was
        // accepted, and returning true keeps them from the viewport.
        handleTouch(event);
        event->accept();
        return true;
    case QEvent::Paint:
        // The stored position can only be restored once the view knows its size and range.
        if (!m_restoreQueued) {
            // Never set back, so the position is restored once in the pane's life, after its first
            // paint, and later paints queue nothing.
            m_restoreQueued = true;
            QTimer::singleShot(0, this, &TerminalPane::restoreScroll);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TerminalPane::handleTouch(QEvent* event)
{
    // Qt does not support exceptions leaving an event handler, so a failure is logged and the
    // touch dropped.
    try {
        if (event->type() == QEvent::TouchCancel) {
            m_pinch.reset();
            return;
        }
        for (const QEventPoint& point : static_cast<QTouchEvent*>(event)->points()) {
            // A stationary point keeps its last position (some sources send none with it).
            if (point.state() == QEventPoint::Released)
                m_pinch.forget(point.id());
            else if (point.state() != QEventPoint::Stationary)
                m_pinch.track(point.id(), point.position());
        }
        // The current size matters only when a pinch starts; after that the result is measured
        // from the size noted at the start.
        const std::optional<qreal> size = m_pinch.evaluate(fontSize());
        if (size && m_tab) {
            // The zoom belongs to the tab; the preferences keep their own size.
            m_tab->fontSize = *size;
            applyFontSize();
        }
    } catch (const std::exception& failure) {
        qCWarning(lcTerminalPane) << "Pinch failed:" << failure.what();
    }
}

void TerminalPane::rememberScroll()
{
    // Until the stored position is back, the view's own settling must not overwrite it.
    if (!m_scrollRestored || !m_tab)
        return;
    m_tab->scrollOffset = m_view->scrollOffset();
    m_tab->followOutput = m_view->atBottom();
}

void TerminalPane::restoreScroll()
{
    if (m_tab) {
        // A tab that was following its output goes to the present bottom, since its old offset may
        // by now lie above newer lines.
        if (m_tab->followOutput)
            m_view->scrollToBottom();
        else
            m_view->setScrollOffset(int(std::lround(m_tab->scrollOffset)));
    }
    // Set only after the move, so the scrolled signals it causes are ignored. rememberScroll then
    // stores the position the view really took, which can differ from the one asked for.
    m_scrollRestored = true;
    rememberScroll();
}

} // namespace mirun::ui
