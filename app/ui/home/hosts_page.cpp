/*
 * Lays out the Hosts tab and keeps its server list in step with the workspace and the search
 * field. Both a call to rebuild and a changed search text end in rebuildList, which compares the
 * hosts and query with those last shown and replaces the list's widgets only when they differ. The
 * session cards are refreshed separately by their own list on each rebuild. The layout of the list
 * is also the record of what is shown: tiles, headings and the two state checks read it back
 * instead of keeping lists of their own.
 */
#include "ui/home/hosts_page.h"

#include "core/storage/workspace.h"
#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/common/section.h"
#include "ui/home/home_action_row.h"
#include "ui/home/home_actions.h"
#include "ui/home/host_list_model.h"
#include "ui/home/host_tile.h"
#include "ui/home/message_panel.h"
#include "ui/home/session_card_list.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

const QString activeSessionsTitle = QStringLiteral("Active sessions");
const QString noActiveSessionsTitle = QStringLiteral("No active sessions");
const QString noActiveSessionsText =
    QStringLiteral("Quick Connect opens a shell without saving a server.");
const QString savedServersTitle = QStringLiteral("Saved servers");
const QString noServersTitle = QStringLiteral("No saved servers");
const QString noServersText = QStringLiteral("Add a server now or save it after connecting.");

// Handed to the session list as the least width of a card; with its gap of 12, two cards fit side
// by side from 340 + 12 + 340 = 692 pixels.
constexpr int compactCardMinimumWidth = 340;

// Makes a section heading. The first one gets 4 pixels above it, later ones 14, to set them off
// from the tiles of the section before. The object name is what headings() finds it by, so the two
// must change together.
QLabel* heading(const QString& text, bool first)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("hostGroupHeading"));
    label->setTextFormat(Qt::PlainText);
    QFont font = AppTheme::uiFont(13, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    label->setFont(font);
    label->setContentsMargins(4, first ? 4 : 14, 0, 2);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(appTheme().palette.mutedText));
    label->setPalette(palette);
    label->setAccessibleName(text);
    return label;
}

// Stacks a section header, an optional extra widget and the body. The closing stretch takes up
// spare height, so when two columns stand side by side the shorter one stays packed at the top.
QWidget* column(QWidget* section, QWidget* body, QWidget* extra = nullptr)
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(section);
    if (extra) {
        layout->addWidget(extra);
        layout->addSpacing(12);
    }
    layout->addWidget(body);
    layout->addStretch(1);
    return widget;
}

} // namespace

// The list's layout is created on m_list in the initialiser list, which works because the header
// declares m_list before m_listLayout; members are initialised in that order.
HostsPage::HostsPage(QWidget* context, QWidget* parent)
    : HomePageFrame(QStringLiteral("Hosts"), Brand::symbolAndWordmark, parent)
    , m_context(context)
    , m_actions(new HomeActionRow)
    , m_sessions(new SessionCardList(true, noActiveSessionsTitle, noActiveSessionsText, context))
    , m_search(new QLineEdit)
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("hostsPage"));
    scrollArea()->setObjectName(QStringLiteral("hostsScroll"));
    m_sessions->setMinimumCardWidth(compactCardMinimumWidth);

    m_search->setObjectName(QStringLiteral("hostSearch"));
    m_search->setPlaceholderText(searchPlaceholder);
    m_search->setAccessibleName(searchPlaceholder);
    m_search->setFont(AppTheme::uiFont(15));
    m_search->setMinimumHeight(48);
    m_search->setTextMargins(6, 0, 8, 0);
    m_search->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_search->addAction(appIcon(AppIcon::search, QColor::fromRgba(appTheme().palette.mutedText)),
                        QLineEdit::LeadingPosition);

    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    m_list->setObjectName(QStringLiteral("hostList"));

    m_sessionsColumn = column(new Section(activeSessionsTitle), m_sessions);
    m_serversColumn = column(new Section(savedServersTitle), m_list, m_search);
    // A plain QBoxLayout, because its direction can be switched later without taking the two
    // columns out and adding them again.
    m_columns = new QBoxLayout(QBoxLayout::TopToBottom);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->addWidget(m_sessionsColumn);
    m_columns->addWidget(m_serversColumn);

    content()->addWidget(m_actions);
    content()->addLayout(m_columns);
    content()->addStretch(1);

    connect(m_actions->quickConnectButton(), &QPushButton::clicked, this,
            &HostsPage::quickConnectRequested);
    connect(m_actions->addServerButton(), &QPushButton::clicked, this, [this] {
        if (m_context)
            addServer(m_context);
    });
    // The normalised text is compared, not the typed one: going from "web" to "Web " leaves the
    // query at "web" and the list alone.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString query = HostListModel::normalizedQuery(text);
        if (query == m_query)
            return;
        m_query = query;
        rebuildList();
    });
    // No workspace is set yet, so this fills the list with the panel for no saved servers until
    // the first rebuild.
    rebuildList();
}

void HostsPage::applyHomeLayout(const HomeLayout& layout)
{
    applyLayout(layout);
    m_actions->setWide(layout.wide);
    m_twoColumns = layout.twoColumns;
    m_columns->setDirection(layout.twoColumns ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_columns->setSpacing(layout.twoColumns ? HomeLayout::columnGap : 8);
    // Equal stretch shares the width evenly between side-by-side columns. When they are stacked it
    // goes back to 0, since it would then act on their heights.
    m_columns->setStretch(0, layout.twoColumns ? 1 : 0);
    m_columns->setStretch(1, layout.twoColumns ? 1 : 0);
}

void HostsPage::setTextScale(qreal scale)
{
    m_actions->setTextScale(scale);
    m_sessions->setTextScale(scale);
}

// The workspace is kept for later search changes, which rebuild the list without a call from
// outside. It is held by a QPointer, so a destroyed workspace reads as null and gives an empty
// list.
void HostsPage::rebuild(Workspace* workspace, SessionBook* book)
{
    m_workspace = workspace;
    m_sessions->rebuild(book);
    rebuildList();
}

void HostsPage::rebuildList()
{
    // The workspace also notifies for things the list does not show (a logged connection event);
    // tiles are then left alone, so an open "Server actions" menu or the focus stays put.
    const QList<Host> hosts = m_workspace ? m_workspace->hosts() : QList<Host>();
    if (m_shown && m_shown->hosts == hosts && m_shown->query == m_query)
        return;
    // Recorded before building, as the function has several ways out below and each of them leaves
    // a list that matches these inputs.
    m_shown = Shown{hosts, m_query};

    // The scroll position has to be read while the old tiles are still in place; emptying the list
    // can shrink the scroll range and move the bar.
    keepScrollPosition();
    // Taking an item out of the layout hands over the item but leaves its widget a child of
    // m_list. The widget is therefore hidden as well, or it would stay visible among the new tiles
    // until its deferred deletion.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A tile may be the one whose menu led here: it goes once its event has finished.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Tests the unfiltered hosts, so with no servers at all this panel appears even while a search
    // text is entered; the label for no matches is left for a search that finds nothing among
    // existing servers.
    if (hosts.isEmpty()) {
        auto* empty = new MessagePanel(noServersTitle, noServersText);
        empty->setObjectName(QStringLiteral("noSavedServers"));
        m_listLayout->addWidget(empty);
        return;
    }
    const HostListModel model(hosts, m_query);
    if (model.noMatches()) {
        auto* none = new QLabel(noMatchesText);
        none->setObjectName(QStringLiteral("noMatches"));
        none->setTextFormat(Qt::PlainText);
        none->setFont(AppTheme::uiFont(15));
        none->setContentsMargins(4, 8, 0, 8);
        QPalette palette = none->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(appTheme().palette.mutedText));
        none->setPalette(palette);
        m_listLayout->addWidget(none);
        return;
    }
    bool first = true;
    for (const HostSection& section : model.sections()) {
        m_listLayout->addWidget(heading(section.heading, first));
        first = false;
        for (const Host& host : section.hosts)
            m_listLayout->addWidget(new HostTile(host, m_context));
    }
}

void HostsPage::keepScrollPosition()
{
    // Tiles are replaced, not moved: once the new ones are laid out, the reader stays where
    // they were in the list.
    QPointer<QScrollBar> bar = scrollArea()->verticalScrollBar();
    const int position = bar->value();
    // A zero timer fires only after control is back in the event loop. setValue limits the
    // position to the bar's range, so for a shorter list 900 becomes the new maximum of, say, 400.
    // With the bar as receiver, the call is dropped if the bar is destroyed first.
    QTimer::singleShot(0, bar, [bar, position] {
        if (bar)
            bar->setValue(position);
    });
}

// Tiles in display order. Replaced tiles that still wait for deletion are not included, as they
// have already left the layout. An item without a widget is skipped, because qobject_cast gives
// null for null.
QList<HostTile*> HostsPage::tiles() const
{
    QList<HostTile*> shown;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        if (auto* tile = qobject_cast<HostTile*>(m_listLayout->itemAt(i)->widget()))
            shown.append(tile);
    }
    return shown;
}

QStringList HostsPage::headings() const
{
    QStringList shown;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        QWidget* widget = m_listLayout->itemAt(i)->widget();
        // Headings are plain QLabels without a class of their own, so the name tells them apart
        // from the label for no matches. The static cast relies on heading() being what gives out
        // this name.
        if (widget && widget->objectName() == QStringLiteral("hostGroupHeading"))
            shown.append(static_cast<QLabel*>(widget)->text());
    }
    return shown;
}

bool HostsPage::showsNoMatches() const
{
    for (int i = 0; i < m_listLayout->count(); ++i) {
        QWidget* widget = m_listLayout->itemAt(i)->widget();
        if (widget && widget->objectName() == QStringLiteral("noMatches"))
            return true;
    }
    return false;
}

MessagePanel* HostsPage::noServersPanel() const
{
    for (int i = 0; i < m_listLayout->count(); ++i) {
        if (auto* panel = qobject_cast<MessagePanel*>(m_listLayout->itemAt(i)->widget()))
            return panel;
    }
    return nullptr;
}

} // namespace mirun::ui
