/*
 * Builds one row of the saved server list and wires it to the home actions. The tile keeps its own
 * copy of the host, fills its texts and menu from it once, and passes that copy to whichever
 * action is chosen. It has no way to refresh itself: a changed host is shown by making a new tile.
 * Tapping the row goes through activate, while the menu entries call their actions directly; both
 * first check that the context widget still exists.
 */
#include "ui/home/host_tile.h"

#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/common/tap_row.h"
#include "ui/home/home_actions.h"
#include "ui/home/host_list_model.h"
#include "ui/session_card/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

const QString editText = QStringLiteral("Edit");
const QString duplicateText = QStringLiteral("Duplicate");
const QString addFavoriteText = QStringLiteral("Add to favorites");
const QString removeFavoriteText = QStringLiteral("Remove from favorites");
const QString deleteText = QStringLiteral("Delete");

// The rounded square with the server symbol at the left of the row. It is returned without a
// parent and gets one when the row's layout takes it in.
QWidget* iconTile()
{
    const AppTheme& theme = appTheme();
    auto* box = new QLabel;
    box->setFixedSize(40, 40);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(
        appIcon(AppIcon::server, QColor::fromRgba(theme.palette.accent)).pixmap(QSize(22, 22)));
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                           .arg(QColor::fromRgba(theme.palette.navigationIndicator).name()));
    // Mouse events pass through to the row beneath, so a press on the symbol counts as a tap on
    // the tile.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

} // namespace

// The host argument is moved from in the initialiser list, so the body must read m_host and not
// host.
HostTile::HostTile(Host host, QWidget* context, QWidget* parent)
    : Panel(nullptr, parent)
    , m_host(std::move(host))
    , m_context(context)
{
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("hostTile"));
    const QString label = HostListModel::displayLabel(m_host);

    auto* row = new TapRow;
    row->setMinimumHeight(theme.metrics.minimumRowHeight + 16);
    row->setFocusRingRadius(theme.metrics.panelRadius - 1);
    connect(row, &TapRow::tapped, this, [this] { activate(); });
    row->setObjectName(QStringLiteral("hostTileRow"));
    row->setAccessibleName(label);
    row->setAccessibleDescription(m_host.endpoint.display());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 10, 6, 10);
    layout->setSpacing(14);
    layout->addWidget(iconTile(), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_title = new ElidedLabel(label, AppTheme::uiFont(17, QFont::DemiBold),
                              QColor::fromRgba(theme.palette.text), 1);
    m_title->setObjectName(QStringLiteral("hostTileTitle"));
    // As with the symbol, the label must not take the mouse, or taps on the text would miss the
    // row.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle = new ElidedLabel(m_host.endpoint.display(), AppTheme::monoFont(13.5),
                                 QColor::fromRgba(theme.palette.mutedText), 2);
    m_subtitle->setObjectName(QStringLiteral("hostTileSubtitle"));
    m_subtitle->setLineHeight(1.3);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);

    // The menu is a child of the tile and dies with it, so a tile whose menu is still handling a
    // choice must not be deleted at once.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("serverActionsMenu"));
    m_edit = m_menu->addAction(editText);
    m_edit->setObjectName(QStringLiteral("editServer"));
    m_duplicate = m_menu->addAction(duplicateText);
    m_duplicate->setObjectName(QStringLiteral("duplicateServer"));
    // The wording is chosen once from the host's state at construction; after a toggle the right
    // text comes with the replacement tile.
    m_favorite = m_menu->addAction(m_host.favorite ? removeFavoriteText : addFavoriteText);
    m_favorite->setObjectName(QStringLiteral("favoriteServer"));
    m_menu->addSeparator();
    m_delete = m_menu->addAction(deleteText);
    m_delete->setObjectName(QStringLiteral("deleteServer"));

    m_menuButton = rowMenuButton(m_menu, QStringLiteral("serverActions"), menuTooltip);
    layout->addWidget(m_menuButton, 0, Qt::AlignVCenter);

    // The list is rebuilt after each of these; the position they run from outlives this tile.
    connect(m_edit, &QAction::triggered, this, [this] {
        if (m_context)
            editSavedHost(m_context, m_host);
    });
    connect(m_duplicate, &QAction::triggered, this, [this] {
        if (m_context)
            duplicateHost(m_context, m_host);
    });
    connect(m_favorite, &QAction::triggered, this, [this] {
        if (m_context)
            toggleFavorite(m_context, m_host);
    });
    connect(m_delete, &QAction::triggered, this, [this] {
        if (m_context)
            deleteHost(m_context, m_host);
    });

    setChild(row);
}

QString HostTile::title() const
{
    return m_title->text();
}

QString HostTile::subtitle() const
{
    return m_subtitle->text();
}

// Taps arrive here through the row's signal, and callers may use it directly with the same effect.
// The context is held by a QPointer, so once that widget is destroyed the call does nothing.
void HostTile::activate()
{
    if (m_context)
        newConnection(m_context, m_host);
}

} // namespace mirun::ui
