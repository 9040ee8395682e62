#pragma once

// The "Keyboard row" page: which of the ten extra keys the terminal's key row shows, and in
// which order. Chips stay in the canonical order; the "Order" group lists the user's keys in
// the user's order with buttons that swap a key with its neighbour.

#include "ui/settings/settings_body.h"

#include <QStringList>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace mirun::ui {

class KeyRowSettings : public SettingsBody {
    Q_OBJECT

public:
    static inline const QString intro =
        QStringLiteral("Choose keys and arrange them in the order you use them.");
    static inline const QString orderTitle = QStringLiteral("Order");
    static inline const QString moveEarlierText = QStringLiteral("Move earlier");
    static inline const QString moveLaterText = QStringLiteral("Move later");

    // The user's list after selecting or deselecting `key`: selecting appends it at the end,
    // deselecting removes it.
    static QStringList toggled(QStringList keys, const QString& key, bool selected);
    // The user's list with the key at `index` swapped with its neighbour (-1 earlier, +1 later);
    // unchanged when there is no neighbour that way.
    static QStringList moved(QStringList keys, qsizetype index, int direction);

    explicit KeyRowSettings(QWidget* parent = nullptr);

    // One chip per key, in the canonical order.
    QList<QPushButton*> chips() const { return m_chips; }
    // The keys the "Order" group shows now, in its order.
    QStringList orderKeys() const;
    QToolButton* moveEarlierButton(int row) const;
    QToolButton* moveLaterButton(int row) const;

protected:
    void rebuild() override;

private:
    void store(QStringList keys);
    QWidget* orderRow(const QString& key, int index, int count);

    QList<QPushButton*> m_chips;
    QVBoxLayout* m_order;
    QWidget* m_orderPanel = nullptr;
    QStringList m_shownOrder;
    QList<QToolButton*> m_earlier;
    QList<QToolButton*> m_later;
};

} // namespace mirun::ui
