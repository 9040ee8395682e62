#pragma once

// Draws rows of a terminal buffer with QPainter: backgrounds, search highlights, the selection,
// the text with its attributes, the block cursor and input-method composition.
//
// The view decides what is shown (which rows, where, the selection, the cursor) and hands it
// over as a TerminalFrame; the painter only draws, so a benchmark can drive it without a widget.
// Text goes out in runs: consecutive narrow cells of one style whose glyphs the terminal font
// has are one drawText call. Wide characters, characters with combining marks and characters
// the font lacks (drawn from a fallback font with its own advance) are placed cell by cell so
// they never shift the columns after them.

#include "core/terminal/cell.h"
#include "core/terminal/position.h"
#include "core/terminal/terminal_controller.h"
#include "ui/terminal/terminal_palette.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace mirun {
class Buffer;
}

namespace mirun::ui {

// Foreground overrides for one paint: buffer row to one packed cell colour per column, 0 for
// none. The same shape as the command colours the session's highlighting hands out.
using RowColors = QHash<int, QList<quint32>>;

struct TerminalCursorMark {
    Row row;
    Column column;
    bool filled = true; // a block while the view has focus, an outline otherwise
};

struct TerminalFrame {
    const Buffer* buffer = nullptr;
    // Rows to draw, both inclusive, already clamped to the buffer.
    Row firstRow;
    Row lastRow;
    // Top-left corner of column 0 of firstRow.
    QPointF origin;
    const RowColors* overrides = nullptr;
    std::optional<CellRange> selection;
    QList<Highlight> highlights;
    std::optional<TerminalCursorMark> cursor;
    // Text being composed by an input method, shown at the cursor.
    QString preedit;
    bool reverseVideo = false;
};

class TerminalPainter {
public:
    TerminalPainter();

    // The terminal font and the height of one row in pixels.
    void setFont(const QFont& font, int lineHeight);
    const QFont& font() const { return m_fonts[0]; }
    qreal cellWidth() const { return m_cellWidth; }
    int lineHeight() const { return m_lineHeight; }

    void setPalette(const TerminalPalette& palette) { m_palette = palette; }
    const TerminalPalette& palette() const { return m_palette; }

    void paint(QPainter& painter, const TerminalFrame& frame);

    // The foreground a cell is drawn with when `override` (0 for none) is offered for it: the
    // override wins only over a cell in the default colours without any attribute.
    static CellColor foregroundFor(const Cell& cell, quint32 override);

private:
    enum Decoration : quint8 {
        bold = 1 << 0,
        italic = 1 << 1,
        underline = 1 << 2,
        doubleUnderline = 1 << 3,
        strikethrough = 1 << 4,
        overline = 1 << 5,
        hidden = 1 << 6,
    };
    enum Placement : quint8 {
        blank,   // nothing to draw
        inRun,   // a narrow glyph of the terminal font
        alone,   // drawn by itself at its cell
        skipped, // the right half of a wide character
    };
    struct Resolved {
        char32_t codePoint;
        quint32 glyph; // in the font variant of the cell, for cells drawn in runs
        QRgb foreground;
        QRgb background;
        quint8 decorations;
        quint8 placement;
        quint8 width;
    };

    TerminalPalette m_palette;
    std::array<QFont, 4> m_fonts; // regular, bold, italic, bold italic
    // Glyphs of the four variants, looked up once per character: runs are drawn as glyph runs
    // at the cell positions, with no text shaping per paint.
    struct Glyphs {
        QRawFont font;
        std::array<quint32, 128> ascii;
        QHash<char32_t, quint32> other;
    };
    std::array<Glyphs, 4> m_glyphs;
    struct Batch {
        QRgb color = 0;
        int variant = 0;
        std::vector<quint32> glyphs;
        std::vector<QPointF> positions;
    };
    std::vector<Batch> m_batches;
    QGlyphRun m_run;
    qreal m_cellWidth = 8;
    int m_lineHeight = 16;
    qreal m_ascent = 12;
    qreal m_baseline = 12;
    qreal m_underlinePosition = 1;
    qreal m_lineWidth = 1;
    std::vector<Resolved> m_cells;

    static int variantOf(quint8 decorations);
    // The glyph of a character in a font variant; 0 when the variant lacks it.
    quint32 glyph(int variant, char32_t codePoint);
    void resolveRow(const TerminalFrame& frame, Row row, Resolved* out);
    void paintBackgrounds(QPainter& painter, const TerminalFrame& frame);
    void paintText(QPainter& painter, const TerminalFrame& frame);
    void paintDecorations(QPainter& painter, qreal x, qreal top, qreal width, quint8 decorations,
                          QRgb color);
    void paintCursorAndPreedit(QPainter& painter, const TerminalFrame& frame);
};

} // namespace mirun::ui
