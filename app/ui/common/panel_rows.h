#pragma once

#include "ui/common/panel.h"

#include <QList>

class QVBoxLayout;

namespace mirun::ui {

// A Panel holding rows in one column, with an inset divider between consecutive rows.
class PanelRows : public Panel {
    Q_OBJECT

public:
    static constexpr int dividerInset = 10;

    explicit PanelRows(const QList<QWidget*>& rows = {}, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    void setRows(const QList<QWidget*>& rows);
    // Removes every row (and divider) from the panel, hidden, and hands them over undeleted, so
    // a long list can go a few at a time.
    QList<QWidget*> takeRows();
    QList<QWidget*> rows() const { return m_rows; }
    int dividerCount() const { return m_dividers.size(); }

private:
    QVBoxLayout* m_column;
    QList<QWidget*> m_rows;
    QList<QWidget*> m_dividers;
};

} // namespace mirun::ui
