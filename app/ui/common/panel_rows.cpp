#include "ui/common/panel_rows.h"

#include "ui/appearance/app_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect().adjusted(PanelRows::dividerInset, 0, -PanelRows::dividerInset, 0),
                         QColor::fromRgba(appTheme().palette.divider));
    }
};

} // namespace

PanelRows::PanelRows(const QList<QWidget*>& rows, QWidget* parent)
    : Panel(nullptr, parent)
{
    auto* column = new QWidget;
    column->setAttribute(Qt::WA_TranslucentBackground);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    setChild(column);
    setRows(rows);
}

void PanelRows::addRow(QWidget* row)
{
    if (!m_rows.isEmpty()) {
        auto* divider = new Divider;
        m_dividers.append(divider);
        m_column->addWidget(divider);
    }
    m_rows.append(row);
    m_column->addWidget(row);
}

void PanelRows::setRows(const QList<QWidget*>& rows)
{
    for (QWidget* widget : m_rows + m_dividers) {
        m_column->removeWidget(widget);
        widget->deleteLater();
    }
    m_rows.clear();
    m_dividers.clear();
    for (QWidget* row : rows)
        addRow(row);
}

} // namespace mirun::ui
