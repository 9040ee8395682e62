#pragma once

// A terminal view on a real Terminal and TerminalController, sized so that the terminal gets
// exactly the cells a test asks for.

#include "core/terminal/terminal.h"
#include "core/terminal/terminal_controller.h"
#include "ui/terminal/terminal_view.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

namespace mirun {

inline void PrintTo(Row row, std::ostream* out)
{
    *out << "Row{" << row.value << "}";
}
inline void PrintTo(Column column, std::ostream* out)
{
    *out << "Column{" << column.value << "}";
}

} // namespace mirun

namespace mirun::test {

// The viewport size that holds exactly columns x rows cells inside the view's padding.
inline QSize viewSizeFor(const ui::TerminalView& view, int columns, int rows)
{
    const QMargins padding = view.padding();
    return {padding.left() + padding.right() + int(std::ceil(columns * view.cellWidth())),
            padding.top() + padding.bottom() + rows * view.lineHeight()};
}

// Qt holds a hidden widget's resize event back until it is shown, and only then does the view
// learn its size. The offscreen platform shows nothing on any screen.
inline void showAt(QWidget& widget, const QSize& size)
{
    widget.resize(size);
    widget.show();
}

struct ViewFixture {
    Terminal terminal;
    TerminalController controller{terminal};
    ui::TerminalView view;

    ViewFixture(int columns, int rows)
    {
        view.setTerminal(&terminal, &controller);
        showAt(view, viewSizeFor(view, columns, rows));
    }

    // The centre of a cell, in viewport coordinates.
    QPoint cellCentre(Row row, Column column) const
    {
        return view.cellRect(row, column).center().toPoint();
    }
    // A point on the left edge of a cell (a selection boundary before it).
    QPoint cellEdge(Row row, Column column) const
    {
        const QRectF rect = view.cellRect(row, column);
        return QPointF(rect.left() + 1, rect.center().y()).toPoint();
    }
    // The view as drawn once the output written so far has reached it (output schedules a
    // frame instead of painting at once).
    QImage image()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !view.framePending(); }));
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A pixel near the top-left corner of a cell, where no glyph reaches: shows its background.
    QRgb backgroundOf(const QImage& image, Row row, Column column) const
    {
        const QRectF rect = view.cellRect(row, column);
        return image.pixel(QPointF(rect.left() + 2, rect.top() + 1).toPoint()) | 0xFF000000u;
    }
};

} // namespace mirun::test
