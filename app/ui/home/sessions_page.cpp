/*
 * Builds a scrolling page that stacks a list of session cards above a button. The constructor puts
 * both into the content() layout of HomePageFrame. After that the page holds no session data of
 * its own: rebuild() and setTextScale() go straight to the list, applyHomeLayout() goes to the
 * frame, and a click leaves as a signal.
 */
#include "ui/home/sessions_page.h"

#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/home/session_card_list.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

const QString noOpenSessionsTitle = QStringLiteral("No open sessions");
const QString noOpenSessionsText = QStringLiteral("Connect to a host to open a terminal.");

constexpr int fullCardMinimumWidth = 420;

} // namespace

SessionsPage::SessionsPage(QWidget* context, QWidget* parent)
    : HomePageFrame(QStringLiteral("Sessions"), Brand::lockup, parent)
    , m_sessions(new SessionCardList(false, noOpenSessionsTitle, noOpenSessionsText, context))
    , m_quick(new QPushButton(QStringLiteral("Quick Connect")))
{
    setObjectName(QStringLiteral("sessionsPage"));
    scrollArea()->setObjectName(QStringLiteral("sessionsScroll"));
    m_sessions->setMinimumCardWidth(fullCardMinimumWidth);

    m_quick->setObjectName(QStringLiteral("sessionsQuickConnect"));
    m_quick->setAccessibleName(m_quick->text());
    m_quick->setProperty("kind", QStringLiteral("filled"));
    m_quick->setIcon(appIcon(AppIcon::add, QColor::fromRgba(appTheme().palette.onAccent)));
    m_quick->setIconSize(QSize(20, 20));
    m_quick->setCursor(Qt::PointingHandCursor);
    m_quick->setMinimumSize(205, 48);

    content()->addSpacing(8);
    content()->addWidget(m_sessions);
    content()->addSpacing(20);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_quick);
    // The stretch takes the spare width, so the button keeps its own size at the left instead of
    // filling the row.
    row->addStretch(1);
    content()->addLayout(row);
    content()->addStretch(1);

    // The page opens nothing itself; whoever listens to the signal decides what follows.
    connect(m_quick, &QPushButton::clicked, this, &SessionsPage::quickConnectRequested);
}

void SessionsPage::applyHomeLayout(const HomeLayout& layout)
{
    applyLayout(layout);
}

void SessionsPage::setTextScale(qreal scale)
{
    m_sessions->setTextScale(scale);
}

void SessionsPage::rebuild(SessionBook* book)
{
    m_sessions->rebuild(book);
}

} // namespace mirun::ui
