#pragma once

// The open sessions as cards, in the SessionBook's order, or a panel saying there are none.
// Cards are kept by tab id across rebuilds, so a card stays the same widget while its tab is
// open (its preview keeps following the terminal) and only new tabs get new cards.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QGridLayout;

namespace mirun {
class SessionBook;
}

namespace mirun::ui {

class MessagePanel;
class SessionCard;

class SessionCardList : public QWidget {
    Q_OBJECT

public:
    // `context`: where a tapped card opens its tab from (the home screen).
    SessionCardList(bool compact, const QString& emptyTitle, const QString& emptySubtitle,
                    QWidget* context, QWidget* parent = nullptr);

    void rebuild(SessionBook* book);
    void setTextScale(qreal scale);
    // Cards side by side once each can have at least this width.
    void setMinimumCardWidth(int width);

    QList<SessionCard*> cards() const;
    MessagePanel* emptyPanel() const { return m_empty; }
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    int columnsFor(int width) const;

    bool m_compact;
    QPointer<QWidget> m_context;
    QGridLayout* m_grid;
    MessagePanel* m_empty;
    QList<QString> m_order;
    QHash<QString, SessionCard*> m_cards;
    qreal m_textScale = 1.0;
    int m_minimumCardWidth = 0;
    int m_columns = 1;
};

} // namespace mirun::ui
