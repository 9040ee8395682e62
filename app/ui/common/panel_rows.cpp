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
    // In a shown panel the layout would show each new widget from a queued call, and a long
    // list's queued shows then run back to back: they are shown here, where the caller adds them.
    const bool shown = m_column->parentWidget()->isVisible();
    if (!m_rows.isEmpty()) {
        auto* divider = new Divider;
        m_dividers.append(divider);
        m_column->addWidget(divider);
        if (shown)
            divider->show();
    }
    m_rows.append(row);
    m_column->addWidget(row);
    if (shown && !(row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        row->show();
}

void PanelRows::setRows(const QList<QWidget*>& rows)
{
    for (QWidget* widget : takeRows())
        widget->deleteLater();
    for (QWidget* row : rows)
        addRow(row);
}

QList<QWidget*> PanelRows::takeRows()
{
    QList<QWidget*> taken = m_rows + m_dividers;
    for (QWidget* widget : taken) {
        m_column->removeWidget(widget);
        widget->hide();
    }
    m_rows.clear();
    m_dividers.clear();
    return taken;
}

} // namespace mirun::ui
