#pragma once

// One saved server in the home list: a panel with the server's label and address that opens a
// new session when tapped, and a "Server actions" menu to edit, duplicate, (un)favour or delete
// it. The actions run from the position the list gives, which outlives the tile: any change
// rebuilds the list and replaces its tiles.

#include "core/models/host.h"
#include "ui/common/panel.h"

#include <QPointer>

class QAction;
class QMenu;
class QToolButton;

namespace mirun::ui {

class ElidedLabel;

class HostTile : public Panel {
    Q_OBJECT

public:
    static inline const QString menuTooltip = QStringLiteral("Server actions");

    HostTile(Host host, QWidget* context, QWidget* parent = nullptr);

    const Host& host() const { return m_host; }
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    QAction* editAction() const { return m_edit; }
    QAction* duplicateAction() const { return m_duplicate; }
    QAction* favoriteAction() const { return m_favorite; }
    QAction* deleteAction() const { return m_delete; }
    QString title() const;
    QString subtitle() const;

    // What tapping the tile does: a new session for the host, every time.
    void activate();

private:
    Host m_host;
    QPointer<QWidget> m_context;
    ElidedLabel* m_title;
    ElidedLabel* m_subtitle;
    QToolButton* m_menuButton;
    QMenu* m_menu;
    QAction* m_edit;
    QAction* m_duplicate;
    QAction* m_favorite;
    QAction* m_delete;
};

} // namespace mirun::ui
