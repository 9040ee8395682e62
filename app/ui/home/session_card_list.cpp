/*
 * Keeps one card per open tab and places the cards in a grid whose column count follows the width.
 * A rebuild reuses cards by tab id, makes those that are lacking, retires the rest and then calls
 * arrange, which lays out the grid afresh. m_order holds the sequence and m_cards the widgets, so
 * both must be replaced together before arrange or cards() reads them.
 */
#include "ui/home/session_card_list.h"

#include "core/sessions/session_book.h"
#include "ui/home/home_actions.h"
#include "ui/home/message_panel.h"
#include "ui/session_card/session_card.h"

#include <QGridLayout>

#include <algorithm>

namespace mirun::ui {
namespace {

constexpr int gap = 12;
constexpr int maximumColumns = 3;

} // namespace

SessionCardList::SessionCardList(bool compact, const QString& emptyTitle,
                                 const QString& emptySubtitle, QWidget* context, QWidget* parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_context(context)
    , m_grid(new QGridLayout(this))
    , m_empty(new MessagePanel(emptyTitle, emptySubtitle))
{
    setObjectName(compact ? QStringLiteral("activeSessions") : QStringLiteral("openSessions"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(gap);
    m_grid->setVerticalSpacing(gap);
    m_empty->setObjectName(QStringLiteral("noSessions"));
    m_grid->addWidget(m_empty, 0, 0);
}

QList<SessionCard*> SessionCardList::cards() const
{
    QList<SessionCard*> ordered;
    for (const QString& id : m_order)
        ordered.append(m_cards.value(id));
    return ordered;
}

void SessionCardList::rebuild(SessionBook* book)
{
    const QList<SessionTab*> tabs = book ? book->tabs() : QList<SessionTab*>();
    QList<QString> order;
    QHash<QString, SessionCard*> kept;
    for (SessionTab* tab : tabs) {
        // Taking the card out of m_cards means that whatever is left there after the loop belongs
        // to tabs no longer in the book.
        SessionCard* card = m_cards.take(tab->id());
        if (!card) {
            // The card's callback can outlive the tab, so it holds a QPointer and does nothing
            // once the tab is gone.
            QPointer<SessionTab> target(tab);
            card = new SessionCard(
                tab,
                [this, target] {
                    if (m_context && target)
                        openTab(m_context, target);
                },
                m_compact);
            // A new card has missed earlier setTextScale calls, so it gets the stored scale here.
            card->setTextScale(m_textScale);
        }
        card->refresh();
        order.append(tab->id());
        kept.insert(tab->id(), card);
    }
    // Cards of closed tabs go; a card may be the one whose tap led here, so not at once.
    for (SessionCard* gone : std::as_const(m_cards)) {
        gone->hide();
        m_grid->removeWidget(gone);
        gone->deleteLater();
    }
    m_cards = kept;
    m_order = order;
    arrange();
}

void SessionCardList::setTextScale(qreal scale)
{
    m_textScale = scale;
    for (SessionCard* card : std::as_const(m_cards))
        card->setTextScale(scale);
}

void SessionCardList::setMinimumCardWidth(int width)
{
    m_minimumCardWidth = width;
    arrange();
}

int SessionCardList::columnsFor(int width) const
{
    if (m_minimumCardWidth <= 0)
        return 1;
    // n cards need n widths and n - 1 gaps, hence one gap added to the width. With a minimum of
    // 340, a width of 700 gives 712 / 352 = 2 columns; 1500 gives 4, which is limited to 3.
    const int fit = (width + gap) / (m_minimumCardWidth + gap);
    return std::clamp(fit, 1, maximumColumns);
}

void SessionCardList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid itself stretches the cards, so they are placed again only when the column count
    // changes.
    if (columnsFor(width()) != m_columns)
        arrange();
}

void SessionCardList::arrange()
{
    m_columns = columnsFor(width());
    // Deletes the layout items only; the cards and the panel remain children of this widget and
    // are added again below.
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    // The grid remembers the stretch of unused columns, so going from 3 columns to 1 would
    // otherwise leave empty columns taking width.
    for (int column = 0; column < maximumColumns; ++column)
        m_grid->setColumnStretch(column, 0);
    m_empty->setVisible(m_order.isEmpty());
    if (m_order.isEmpty()) {
        m_grid->addWidget(m_empty, 0, 0);
        m_grid->setColumnStretch(0, 1);
        return;
    }
    const int columns = m_columns;
    for (int column = 0; column < columns; ++column)
        m_grid->setColumnStretch(column, 1);
    for (int i = 0; i < m_order.size(); ++i) {
        SessionCard* card = m_cards.value(m_order[i]);
        // Fills row by row: with 3 columns, card 4 goes to row 1, column 1, counted from 0.
        m_grid->addWidget(card, i / columns, i % columns, Qt::AlignTop);
        card->show();
    }
}

} // namespace mirun::ui
