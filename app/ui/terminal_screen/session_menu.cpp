/*
 * Offers session actions in a menu that drops down from a compact button. A click runs open(), the
 * menu's aboutToShow then runs populate(), and the chosen item emits one of the class's signals;
 * the actions themselves are left to whoever is connected.
 */
#include "ui/terminal_screen/session_menu.h"

#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"

#include <QCursor>
#include <QMenu>
#include <QTimer>

namespace mirun::ui {

SessionMenu::SessionMenu(QWidget* parent)
    : ChromeButton(appIcon(AppIcon::expandMore, QColor::fromRgba(appTheme().palette.text)), 22,
                   QString(), parent)
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("sessionMenu"));
    setCompact(true);
    setFixedWidth(buttonWidth);
    setToolTip(QStringLiteral("Session actions"));
    setAccessibleName(QStringLiteral("Session actions"));

    m_menu->setObjectName(QStringLiteral("sessionMenuList"));
    m_menu->setMinimumWidth(menuMinimumWidth);
    m_menu->setFont(AppTheme::uiFont(15));
    // Items 48 high: the text line plus this padding.
    const int padding = qMax(0, (itemHeight - QFontMetrics(m_menu->font()).height()) / 2);
    m_menu->setStyleSheet(QStringLiteral("QMenu::item { padding: %1px 22px; }").arg(padding));
    connect(m_menu, &QMenu::aboutToShow, this, &SessionMenu::populate);
    // The open menu holds the pointer, so the button never sees it leave: once the menu is
    // gone, it looks where the pointer is instead of staying highlighted.
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        // aboutToHide comes while the menu is still up, so the check waits for the next turn of
        // the event loop.
        QTimer::singleShot(0, this, [this] {
            setAttribute(Qt::WA_UnderMouse, rect().contains(mapFromGlobal(QCursor::pos())));
            update();
        });
    });
    connect(this, &QAbstractButton::clicked, this, &SessionMenu::open);
}

// Only stores the flags; they show in the items the next time populate() runs.
void SessionMenu::setState(bool online, bool saved)
{
    m_online = online;
    m_saved = saved;
}

void SessionMenu::open()
{
    // Lines up the right edges when the menu has its minimum width: x is 32 - 172 = -140 from the
    // button's left edge. popup() returns at once, without waiting for a choice.
    m_menu->popup(mapToGlobal(QPoint(width() - menuMinimumWidth, height())));
}

void SessionMenu::populate()
{
    // Deletes the actions the menu owns, and their connections with them, so reopening does not
    // pile up items.
    m_menu->clear();
    const auto add = [this](const QString& name, const QString& text,
                            void (SessionMenu::*signal)()) {
        QAction* action = m_menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, signal);
        return action;
    };
    add(QStringLiteral("sessionMenuQuickConnect"), QStringLiteral("Quick Connect"),
        &SessionMenu::quickConnectRequested);
    if (!m_saved)
        add(QStringLiteral("sessionMenuSaveServer"), QStringLiteral("Save server"),
            &SessionMenu::saveServerRequested);
    add(QStringLiteral("sessionMenuSnippets"), QStringLiteral("Snippets"),
        &SessionMenu::snippetsRequested)
        ->setEnabled(m_online);
    add(QStringLiteral("sessionMenuNewSession"), QStringLiteral("New session"),
        &SessionMenu::newSessionRequested);
    add(QStringLiteral("sessionMenuClose"), QStringLiteral("Close session"),
        &SessionMenu::closeSessionRequested);
}

} // namespace mirun::ui
