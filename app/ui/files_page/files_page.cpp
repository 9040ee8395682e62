/*
 * Shows one remote folder of a session and turns taps, keys and drops into SFTP work. Actions
 * check the page's state, then hand over to coroutine flows that take a guarded page pointer. The
 * state fields (m_path, m_entries, m_error, m_loading, m_busy) are the source: updateView() copies
 * them into the widgets and calls rebuildList(), which works only when the folder or its entries
 * differ from the shown ones. Rows are built in time slices, driven by m_sliceTimer within a step
 * and by the scroll bar between steps. A state change needs updateView() afterwards, or the
 * widgets keep the old picture.
 */
#include "ui/files_page/files_page.h"

#include "core/documents/picked_document.h"
#include "core/sessions/session_book.h"
#include "core/sessions/session_tab.h"
#include "core/sftp/sftp_client.h"
#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/common/env_label.h"
#include "ui/common/message_bar.h"
#include "ui/common/navigator.h"
#include "ui/common/panel_rows.h"
#include "ui/common/thin_progress_bar.h"
#include "ui/files_page/file_listing.h"
#include "ui/files_page/file_row.h"
#include "ui/files_page/files_texts.h"
#include "ui/files_page/transfer_row.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace mirun::ui {
namespace {

QToolButton* roundIconButton(AppIcon icon, const QString& tip, const QString& name)
{
    const AppTheme& theme = appTheme();
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(tip);
    // An icon-only button has no text for a screen reader, so the tooltip doubles as its
    // accessible name.
    button->setAccessibleName(tip);
    button->setIcon(appIcon(icon, QColor::fromRgba(theme.palette.text)));
    button->setIconSize(QSize(24, 24));
    // The 22px radius in the style sheet is half of this 44px side, which makes the hover
    // background a circle; change the two together.
    button->setFixedSize(44, 44);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 22px; background: transparent; }"
                       "QToolButton:hover, QToolButton:focus { background: %1; }"
                       "QToolButton:pressed { background: %2; }")
            .arg(QColor::fromRgba(theme.scheme.surfaceContainerHigh).name(),
                 QColor::fromRgba(theme.scheme.surfaceContainerHighest).name()));
    return button;
}

// An icon and a wrapped text: the offline and the error rows.
QWidget* noticeRow(AppIcon icon, QRgb colour, const QString& text, QLabel** label,
                   const QString& name)
{
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(appIcon(icon, QColor::fromRgba(colour)).pixmap(QSize(22, 22)));
    iconLabel->setFixedSize(24, 24);
    auto* textLabel = new QLabel(text);
    textLabel->setObjectName(name + QStringLiteral("Text"));
    // With Qt's default format, a text that looks like HTML would be rendered as rich text; an
    // error has to appear literally.
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setWordWrap(true);
    textLabel->setFont(appTheme().listSubtitleFont());
    textLabel->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colour).name()));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(10);
    layout->addWidget(iconLabel, 0, Qt::AlignTop);
    layout->addWidget(textLabel, 1);
    if (label)
        *label = textLabel;
    return row;
}

} // namespace

// Binds the page to the tab's present generation, or to -1 without a tab, so isOnline() can tell a
// later connection from this one. The widgets made here have no parent at first and get one from
// the layouts and containers they are added to.
FilesPage::FilesPage(SessionTab* tab, SessionBook* book, QWidget* parent)
    : AppBarPage(FilesTexts::title, parent)
    , m_tab(tab)
    , m_book(book)
    , m_revision(tab ? tab->generation() : -1)
    , m_refresh(
          roundIconButton(AppIcon::refresh, FilesTexts::refresh, QStringLiteral("refreshFiles")))
    , m_environment(new EnvLabel(tab ? tab->host().environment : QString()))
    , m_pathLabel(new QLabel)
    , m_loadingBar(thinProgressBar(4))
    , m_actionRow(new QWidget)
    , m_upload(new QPushButton(FilesTexts::upload))
    , m_newFolder(roundIconButton(AppIcon::createFolder, FilesTexts::newFolder,
                                  QStringLiteral("newFolder")))
    , m_terminalHere(new QPushButton(FilesTexts::terminalHere))
    , m_transferRow(new TransferRow)
    , m_emptyLabel(new QLabel(FilesTexts::emptyFolder))
    , m_list(new PanelRows)
    , m_scroll(new QScrollArea)
    , m_sliceTimer(new QTimer(this))
{
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("filesPage"));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    if (tab)
        appBar()->setSubtitle(tab->host().endpoint.display(), AppTheme::monoFont(11.5));
    appBar()->addAction(m_refresh);
    // The back action may not leave while a transfer runs.
    disconnect(appBar(), &AppBar::backRequested, this, nullptr);
    connect(appBar(), &AppBar::backRequested, this, &FilesPage::goBack);

    m_environment->setObjectName(QStringLiteral("filesEnvironment"));
    m_pathLabel->setObjectName(QStringLiteral("filesPath"));
    m_pathLabel->setTextFormat(Qt::PlainText);
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pathLabel->setFont(AppTheme::monoFont(13.5));
    m_pathLabel->setWordWrap(true);
    // An explicit minimum replaces the label's own size hint, so a long path without a place to
    // wrap can't force the page wider than its window.
    m_pathLabel->setMinimumWidth(1);
    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(10);
    pathRow->addWidget(m_environment, 0, Qt::AlignVCenter);
    pathRow->addWidget(m_pathLabel, 1, Qt::AlignVCenter);
    m_environment->setVisible(!m_environment->environment().isEmpty());

    m_offlineRow = noticeRow(AppIcon::linkOff, theme.palette.warning, FilesTexts::offline, nullptr,
                             QStringLiteral("filesOffline"));
    m_errorRow = noticeRow(AppIcon::info, theme.palette.error, QString(), &m_errorLabel,
                           QStringLiteral("filesError"));
    m_loadingBar->setObjectName(QStringLiteral("filesLoading"));
    // An empty range makes the bar a moving busy indicator, as a listing has no known length.
    m_loadingBar->setRange(0, 0);

    m_actionRow->setObjectName(QStringLiteral("filesActions"));
    m_upload->setObjectName(QStringLiteral("uploadFile"));
    m_upload->setProperty("kind", QStringLiteral("filled"));
    m_upload->setIcon(appIcon(AppIcon::upload, QColor::fromRgba(theme.palette.onAccent)));
    m_upload->setIconSize(QSize(20, 20));
    m_upload->setCursor(Qt::PointingHandCursor);
    m_upload->setDefault(false);
    m_upload->setAutoDefault(false);
    m_terminalHere->setObjectName(QStringLiteral("terminalHere"));
    m_terminalHere->setIcon(appIcon(AppIcon::terminal, QColor::fromRgba(theme.palette.text)));
    m_terminalHere->setIconSize(QSize(20, 20));
    m_terminalHere->setCursor(Qt::PointingHandCursor);
    m_terminalHere->setAutoDefault(false);
    auto* actions = new QHBoxLayout(m_actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    actions->addWidget(m_upload);
    actions->addWidget(m_newFolder);
    actions->addStretch(1);
    actions->addWidget(m_terminalHere);

    m_emptyLabel->setObjectName(QStringLiteral("filesEmpty"));
    m_emptyLabel->setFont(theme.listSubtitleFont());
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setContentsMargins(0, 16, 0, 16);
    m_emptyLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor::fromRgba(theme.palette.mutedText).name()));
    m_list->setObjectName(QStringLiteral("filesList"));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("filesContent"));
    auto* listColumn = new QVBoxLayout(content);
    listColumn->setContentsMargins(16, 0, 16, 16);
    listColumn->setSpacing(8);
    listColumn->addWidget(m_list);
    listColumn->addWidget(m_emptyLabel);
    listColumn->addStretch(1);
    QScrollArea* scroll = m_scroll;
    scroll->setObjectName(QStringLiteral("filesScroll"));
    // The content follows the viewport's width, which matters because the horizontal scroll bar is
    // switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 4, 16, 8);
    header->setSpacing(8);
    header->addLayout(pathRow);
    header->addWidget(m_offlineRow);
    header->addWidget(m_errorRow);
    header->addWidget(m_loadingBar);
    header->addWidget(m_actionRow);
    header->addWidget(m_transferRow);
    body()->setSpacing(0);
    body()->addLayout(header);
    body()->addWidget(scroll, 1);

    // Queued: the scroll range follows the layout, which settles after the rows were added.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &FilesPage::buildMoreRows,
            Qt::QueuedConnection);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &FilesPage::buildMoreRows,
            Qt::QueuedConnection);
    // Single shot with no delay: each slice decides whether another is needed and starts the timer
    // again itself, so an idle page causes no wake-ups.
    m_sliceTimer->setSingleShot(true);
    m_sliceTimer->setInterval(0);
    connect(m_sliceTimer, &QTimer::timeout, this, &FilesPage::buildRowSlice);
    connect(m_refresh, &QToolButton::clicked, this, &FilesPage::refresh);
    // A lambda lets the default argument apply, which a direct connection to the member can't do:
    // no entry means an upload here and a new folder below.
    connect(m_upload, &QPushButton::clicked, this, [this] { moveFile(); });
    connect(m_newFolder, &QToolButton::clicked, this, [this] { mutate(); });
    // m_path is read at the click, so the button follows the folder shown at that moment.
    connect(m_terminalHere, &QPushButton::clicked, this, [this] { terminalHere(m_path); });
    connect(m_transferRow, &TransferRow::cancelRequested, this, &FilesPage::cancelTransfer);
    if (m_book)
        connect(m_book, &SessionBook::changed, this, &FilesPage::updateView);
    // Qt clears QPointers before it emits destroyed, so updateView() already sees a null m_tab
    // here and turns the page offline.
    if (m_tab)
        connect(m_tab, &QObject::destroyed, this, &FilesPage::updateView);

    // Puts the initial state on screen before the flow starts: m_loading begins as true, so the
    // page opens with its loading bar and disabled rows.
    updateView();
    openFlow(QPointer<FilesPage>(this));
}

FilesPage::~FilesPage()
{
    // The control is shared with the running flow, so the flag can still be read there after the
    // page is gone.
    if (m_control)
        m_control->cancelled = true;
    // A running transfer holds the client too and closes it once it has cleaned up after
    // itself; closing it here would leave its partial file behind.
    if (m_client && !m_busy)
        m_client->close();
}

// True only while the tab is online on the same generation. A page opened at generation 3 stays
// offline when the tab comes back online at generation 4, and m_offline keeps that answer even if
// the other conditions were to hold again.
bool FilesPage::isOnline() const
{
    return !m_offline && m_tab && m_tab->status() == SessionStatus::online &&
           m_tab->generation() == m_revision;
}

// The parent row is recognised by its missing entry. The result is null at "/", where
// rebuildList() adds no such row.
FileRow* FilesPage::parentRow() const
{
    for (QWidget* row : m_list->rows()) {
        auto* fileRow = qobject_cast<FileRow*>(row);
        if (fileRow && !fileRow->entry())
            return fileRow;
    }
    return nullptr;
}

QList<FileRow*> FilesPage::entryRows() const
{
    QList<FileRow*> rows;
    for (QWidget* row : m_list->rows()) {
        auto* fileRow = qobject_cast<FileRow*>(row);
        if (fileRow && fileRow->entry())
            rows.append(fileRow);
    }
    return rows;
}

// Searches only the rows built so far: null may also mean that the entry is in m_entries but the
// list hasn't been scrolled far enough to build its row.
FileRow* FilesPage::entryRow(const QString& name) const
{
    for (FileRow* row : entryRows()) {
        if (row->entry()->name == name)
            return row;
    }
    return nullptr;
}

// Unlike goUp() and openEntry(), this doesn't stop at m_loading, so a folder can be listed again
// while a listing is still under way. Without a client it opens one, and m_opening keeps a second
// tap from starting another opening.
void FilesPage::refresh()
{
    if (m_busy || !isOnline())
        return;
    if (!m_client) {
        if (!m_opening)
            openFlow(QPointer<FilesPage>(this));
        return;
    }
    list(m_path);
}

// Checks only that a client exists; callers test for a running transfer and the connection first.
// The flow gets its own share of the client, which therefore outlives the page if the flow is
// still waiting.
void FilesPage::list(const QString& path)
{
    if (!m_client)
        return;
    listFlow(QPointer<FilesPage>(this), m_client, path);
}

void FilesPage::goUp()
{
    if (m_path == QLatin1String("/") || m_busy || m_loading || !isOnline())
        return;
    list(parentRemotePath(m_path));
}

void FilesPage::openEntry(const SftpEntry& entry)
{
    if (m_busy || m_loading || !isOnline() || !m_client)
        return;
    // The full path is joined now, before the flow can wait, so a later change of m_path can't
    // redirect the tap to another folder.
    openEntryFlow(QPointer<FilesPage>(this), m_client, entry, joinRemotePath(m_path, entry.name));
}

void FilesPage::moveFile(std::optional<SftpEntry> entry)
{
    startTransfer(std::move(entry), std::nullopt);
}

// Appends to the queue even while a transfer runs; in that case the paths wait in m_drops until
// startNextDrop() is called again.
void FilesPage::uploadFiles(const QStringList& localPaths)
{
    if (!isOnline() || !m_client)
        return;
    m_drops.append(localPaths);
    if (!m_busy)
        startNextDrop();
}

void FilesPage::startNextDrop()
{
    // Goes on to the next path only if startTransfer() left the page idle. Once a transfer has set
    // m_busy the loop ends, and the rest of the queue stays in its order.
    while (!m_drops.isEmpty() && !m_busy && isOnline()) {
        const QString path = m_drops.takeFirst();
        // The user's own file: releasing it never deletes it.
        startTransfer(std::nullopt, PickedDocument{path, QFileInfo(path).fileName(), false});
    }
    // The page can't come online again, so waiting paths would never be sent.
    if (!isOnline())
        m_drops.clear();
}

void FilesPage::mutate(std::optional<SftpEntry> entry)
{
    if (m_busy || !isOnline() || !m_client)
        return;
    mutateFlow(QPointer<FilesPage>(this), m_client, std::move(entry));
}

// The new session is added to the book first and uses the host of this page's tab; leave() then
// removes the page only if it is still the one on top.
void FilesPage::terminalHere(const QString& folder)
{
    if (!m_tab || !m_book || m_busy || !isOnline())
        return;
    m_book->add(m_tab->host(), folder);
    leave();
}

void FilesPage::goBack()
{
    if (!m_busy) {
        leave();
        return;
    }
    leaveFlow(QPointer<FilesPage>(this));
}

// Only raises the flag. m_busy stays set until the transfer itself ends, so other actions remain
// blocked in the meantime.
void FilesPage::cancelTransfer()
{
    if (m_control)
        m_control->cancelled = true;
}

// A flow can get here after a wait, when another page may lie on top; without the test for the
// current page, pop() would take that one away.
void FilesPage::leave()
{
    if (Navigator* navigator = Navigator::of(this); navigator && navigator->currentPage() == this)
        navigator->pop();
}

void FilesPage::showMessage(const QString& text)
{
    message(this, text);
}

void FilesPage::setProgress(qint64 done, qint64 total)
{
    m_transferRow->setProgress(done, total);
}

// The handled keys return without the base class, so they count as used even when the action
// refuses, for example Backspace at "/".
void FilesPage::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        goUp();
        return;
    case Qt::Key_F5:
        refresh();
        return;
    case Qt::Key_F2: {
        // The entry whose row has the keyboard.
        for (QWidget* focus = focusWidget(); focus && focus != this;
             focus = focus->parentWidget()) {
            // The focus may be on a child such as the row's menu button, hence the walk up through
            // the parents. The parent-directory row has no entry and is passed over.
            if (auto* row = qobject_cast<FileRow*>(focus); row && row->entry()) {
                mutate(row->entry());
                return;
            }
        }
        return;
    }
    default:
        break;
    }
    AppBarPage::keyPressEvent(event);
}

// One URL that isn't a local file refuses the whole drag. dropEvent() is more lenient and merely
// skips what isn't a plain file.
void FilesPage::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasUrls() || m_busy || !isOnline() || !m_client)
        return;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            return;
    }
    event->acceptProposedAction();
}

void FilesPage::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Only files: a dropped folder is not walked (the page never browses the local disk).
        const QFileInfo info(url.toLocalFile());
        if (url.isLocalFile() && info.isFile())
            paths.append(info.absoluteFilePath());
    }
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // A transfer may have begun since the drag entered the page; uploadFiles() then queues the
    // paths, and it ignores them if the session has dropped.
    uploadFiles(paths);
}

// Brings the widgets in line with the state and may be called at any time, also when nothing
// changed. It is also where a lost connection becomes permanent, by setting m_offline.
void FilesPage::updateView()
{
    if (!m_offline && !isOnline()) {
        // Bound to the connection it was opened on: never online again.
        m_offline = true;
        m_drops.clear();
    }
    const bool online = isOnline();
    const bool idle = online && !m_busy && !m_loading;

    // Stays enabled during a listing, whereas the actions and rows below need the page to be fully
    // idle.
    m_refresh->setEnabled(online && !m_busy);
    m_pathLabel->setText(m_path);
    m_offlineRow->setVisible(!online);
    m_errorLabel->setText(m_error);
    m_errorRow->setVisible(!m_error.isEmpty());
    m_loadingBar->setVisible(m_loading);
    m_actionRow->setVisible(online && m_client);
    for (QWidget* action : {static_cast<QWidget*>(m_upload), static_cast<QWidget*>(m_newFolder),
                            static_cast<QWidget*>(m_terminalHere)})
        action->setEnabled(idle);
    m_transferRow->setVisible(m_busy);
    // Says "empty" only after a listing has ended without an error; otherwise an empty m_entries
    // just means that nothing is known yet.
    m_emptyLabel->setVisible(!m_loading && m_entries.isEmpty() && m_error.isEmpty());
    rebuildList();
    // Runs after rebuildList() so that a new parent row gets its state too. Entry rows built in
    // later slices take theirs in buildRowSlice().
    for (QWidget* row : m_list->rows())
        row->setEnabled(idle);
}

namespace {

// Order counts: the same names sorted differently are a different list and lead to a rebuild.
bool sameEntries(const QList<SftpEntry>& a, const QList<SftpEntry>& b)
{
    // The shown list usually shares the listing's data: nothing to compare then.
    if (a.size() == b.size() && a.constData() == b.constData())
        return true;
    // The form with both ends returns false for lists of different length instead of reading past
    // the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SftpEntry& x, const SftpEntry& y) {
                          return x.name == y.name && x.attributes == y.attributes;
                      });
}

// How long one turn of the event loop may spend building rows; a row takes about a millisecond.
constexpr qint64 kRowSliceNs = 5'000'000;
// Rows of about a screenful.
constexpr qsizetype kFirstRows = 12;

} // namespace

// Replaces the rows only if the folder or its entries changed, so a mere change of m_busy or
// m_loading keeps the rows, the scroll position and the focus.
void FilesPage::rebuildList()
{
    if (m_listBuilt && m_shownPath == m_path && sameEntries(m_shownEntries, m_entries))
        return;
    m_listBuilt = true;
    m_shownPath = m_path;
    m_shownEntries = m_entries;

    // Must be read before takeRows(), while the focused row still belongs to the list.
    const bool hadFocus = m_list->isAncestorOf(focusWidget());
    // Appends rather than assigns: rows of an even earlier folder may still be waiting for
    // deletion, and overwriting the list would leak them.
    m_retiredRows += m_list->takeRows();
    QList<QWidget*> rows;
    if (m_path != QLatin1String("/")) {
        auto* up = new FileRow(AppIcon::arrowUpward, FilesTexts::parentDirectory);
        connect(up, &FileRow::activated, this, &FilesPage::goUp);
        rows.append(up);
    }
    m_list->setRows(rows);
    m_builtRows = 0;
    // With 400 entries the first step ends at 150; with 40 it ends at 40 and no further step
    // follows.
    m_stepEnd = std::min<qsizetype>(rowsPerStep, m_shownEntries.size());
    buildRowSlice();
    m_list->setVisible(!m_list->rows().isEmpty());
    // The keyboard stays in the list when a folder was opened from it.
    if (hadFocus && !m_list->rows().isEmpty())
        m_list->rows().first()->setFocus();
}

// Each handler captures its own copy of the entry, so it stays valid after m_entries has been
// replaced by a newer listing.
FileRow* FilesPage::makeRow(const SftpEntry& entry)
{
    auto* row = new FileRow(entry);
    connect(row, &FileRow::activated, this, [this, entry] { openEntry(entry); });
    connect(row, &FileRow::renameRequested, this, [this, entry] { mutate(entry); });
    connect(row, &FileRow::downloadRequested, this, [this, entry] { moveFile(entry); });
    connect(row, &FileRow::terminalHereRequested, this,
            [this, entry] { terminalHere(joinRemotePath(m_path, entry.name)); });
    return row;
}

void FilesPage::buildMoreRows()
{
    // A step still under way goes on by itself.
    if (m_builtRows < m_stepEnd || m_builtRows >= m_shownEntries.size())
        return;
    // Another step once less than a screenful of built rows is left below the view.
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // The difference is the height in pixels still below the view. With a viewport of 600 the
    // limit is 1200: a list with 2000 left waits, one with 1100 left builds its next step.
    if (bar->maximum() - bar->value() > 2 * m_scroll->viewport()->height())
        return;
    // With 400 entries the step ends move from 150 to 300 and then to 400, where the guard above
    // stops further steps.
    m_stepEnd = std::min<qsizetype>(m_builtRows + rowsPerStep, m_shownEntries.size());
    buildRowSlice();
}

void FilesPage::buildRowSlice()
{
    // A step of rows goes in slices of a few milliseconds each, so a folder of 100,000 entries
    // holds the UI thread neither when it opens nor while the list scrolls. The rows of the
    // folder shown before go the same way, after the new ones.
    QElapsedTimer clock;
    clock.start();
    const bool idle = isOnline() && !m_busy && !m_loading;
    const qsizetype end = std::min(m_stepEnd, m_shownEntries.size());
    // The first slice of a folder fills a screen whatever the time, so a folder shows whole
    // rows at once and a small one is complete when its listing is.
    const qsizetype least = m_builtRows == 0 ? kFirstRows : m_builtRows + 1;
    const qsizetype first = m_builtRows;
    // At about a millisecond a row, a full step builds 12 rows in its first slice and then around
    // 5 per slice until m_builtRows reaches 150.
    while (m_builtRows < end && (m_builtRows < least || clock.nsecsElapsed() < kRowSliceNs)) {
        FileRow* row = makeRow(m_shownEntries.at(m_builtRows));
        row->setEnabled(idle);
        m_list->addRow(row);
        ++m_builtRows;
    }
    const bool built = m_builtRows > first;
    // Old rows use whatever time the new ones left. A slice that built nothing deletes at least
    // one, so the backlog shrinks even when a single deletion takes longer than the slice.
    for (bool deleted = false;
         !m_retiredRows.isEmpty() && ((!built && !deleted) || clock.nsecsElapsed() < kRowSliceNs);
         deleted = true)
        delete m_retiredRows.takeLast();
    // The next slice waits for a timer rather than a posted event: posted events run back to
    // back, while timers (and with them animations) get their turn in between.
    if (m_builtRows < end || !m_retiredRows.isEmpty())
        m_sliceTimer->start();
}

} // namespace mirun::ui
