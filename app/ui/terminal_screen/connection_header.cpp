/*
 * Builds the title bar's row once and then adjusts it in place. setTab passes the active tab's
 * state on to the info, the files button and the menu, while applyWidth switches between the full
 * and compact forms from the constructor and on each resize. Clicks on back, files and new shell
 * leave as the header's own signals. The widgets are created without a parent and get the header
 * as theirs when added to the row.
 */
#include "ui/terminal_screen/connection_header.h"

#include "core/sessions/session_tab.h"
#include "ui/appearance/app_theme.h"
#include "ui/appearance/text_scale.h"
#include "ui/common/app_icons.h"
#include "ui/terminal_screen/chrome_button.h"
#include "ui/terminal_screen/connection_info.h"
#include "ui/terminal_screen/session_menu.h"
#include "ui/terminal_screen/session_presentation.h"
#include "ui/terminal_screen/shell_glyph.h"

#include <QHBoxLayout>
#include <QPainter>

namespace mirun::ui {
namespace {

constexpr int backWidth = 48;
constexpr int compactBackWidth = 40;
constexpr int backGap = 12;
constexpr int endGap = 5;

} // namespace

ConnectionHeader::ConnectionHeader(QWidget* parent)
    : QWidget(parent)
    , m_back(new ChromeButton(
          appIcon(AppIcon::arrowBack, QColor::fromRgba(appTheme().palette.text)), 24, QString()))
    , m_backGap(new QSpacerItem(backGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum))
    , m_info(new ConnectionInfo)
    , m_files(new ChromeButton(appIcon(AppIcon::folder, QColor::fromRgba(appTheme().palette.text)),
                               22, QStringLiteral("SFTP")))
    , m_divider(new ChromeDivider)
    , m_newShell(new ChromeButton(ShellGlyph::icon(), 20, QStringLiteral("New shell")))
    , m_menu(new SessionMenu)
    , m_endGap(new QSpacerItem(endGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum))
    , m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("connectionHeader"));
    setFixedHeight(barHeight);

    m_back->setObjectName(QStringLiteral("connectionBack"));
    m_back->setToolTip(QStringLiteral("Back"));
    // The button took its accessible name from its label, which is empty here, so it needs one of
    // its own.
    m_back->setAccessibleName(QStringLiteral("Back"));
    m_files->setObjectName(QStringLiteral("connectionFiles"));
    m_files->setToolTip(QStringLiteral("Files"));
    m_files->setAccessibleName(QStringLiteral("Files"));
    m_newShell->setObjectName(QStringLiteral("connectionNewShell"));
    m_newShell->setToolTip(QStringLiteral("New shell"));
    m_newShell->setAccessibleName(QStringLiteral("New shell"));

    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_row->addWidget(m_back);
    m_row->addSpacerItem(m_backGap);
    m_row->addWidget(m_info, 1);
    m_row->addWidget(m_files);
    m_row->addWidget(m_divider);
    m_row->addWidget(m_newShell);
    m_row->addWidget(m_menu);
    m_row->addSpacerItem(m_endGap);

    connect(m_back, &QAbstractButton::clicked, this, &ConnectionHeader::backRequested);
    connect(m_files, &QAbstractButton::clicked, this, &ConnectionHeader::filesRequested);
    connect(m_newShell, &QAbstractButton::clicked, this, &ConnectionHeader::newShellRequested);
    // Puts the row into a definite form before the first resize event arrives.
    applyWidth();
}

// Only the files button and the menu depend on being online; the new-shell button stays enabled in
// every status.
void ConnectionHeader::setTab(const SessionTab& tab, bool saved)
{
    const bool online = tab.status() == SessionStatus::online;
    m_info->setTab(tab);
    m_files->setEnabled(online);
    m_menu->setState(online, saved);
}

void ConnectionHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void ConnectionHeader::applyWidth()
{
    const qreal scale = applicationTextScale();
    // Done before the early return because its threshold differs from the compact one. At scale 1,
    // going from 690 to 710 gives the note room while the header stays compact.
    m_info->setRoomForNote(width() >= noteWidth * scale);
    const bool compact = width() < compactWidth * scale;
    // m_compact starts as false, so without m_laidOut a first layout at full width would look
    // unchanged and be skipped.
    if (m_laidOut && compact == m_compact)
        return;
    m_laidOut = true;
    m_compact = compact;
    m_back->setCompact(compact);
    // The fixed width overrides the button's own hint, which would be 2 * 18 + 24 = 60 in the full
    // form.
    m_back->setFixedWidth(compact ? compactBackWidth : backWidth);
    m_backGap->changeSize(compact ? 0 : backGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_endGap->changeSize(compact ? 0 : endGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_divider->setVisible(!compact);
    m_files->setCompact(compact);
    m_newShell->setCompact(compact);
    // A spacer's changeSize() does not notify its layout, so the row must be invalidated for the
    // new gaps to take effect.
    m_row->invalidate();
}

void ConnectionHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(appTheme().scheme.surfaceContainerLow));
}

} // namespace mirun::ui
