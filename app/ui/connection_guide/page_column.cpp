#include "ui/connection_guide/page_column.h"

#include <QHBoxLayout>
#include <QScrollArea>

namespace mirun::ui {

QScrollArea* centredScrollColumn(QWidget* column, int maximumWidth, QMargins margins)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The column's controls take Tab; the area itself would be a stop that shows nothing.
    scroll->setFocusPolicy(Qt::NoFocus);

    auto* content = new QWidget;
    auto* centred = new QHBoxLayout(content);
    centred->setContentsMargins(margins);
    column->setMaximumWidth(maximumWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretches share what the column leaves over; the column takes what it can first.
    centred->addStretch(1);
    centred->addWidget(column, 100);
    centred->addStretch(1);
    scroll->setWidget(content);
    // setWidget turns the content's background filling on, and Qt then paints nothing under
    // it; the page's background must show through instead. A filled but translucent content
    // would leave the previous page's pixels on the screen.
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace mirun::ui
