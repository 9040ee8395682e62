#pragma once

// One line of a terminal Buffer: a row of cells with an identity of its own and a wrapped flag.
//
// A Line object stays the same object while it moves through the buffer (scrolling, scroll
// regions, the move into the scrollback), which is what lets an Anchor follow it. Lines on the
// screen keep a full array of Cells, one per column, so that printing writes in place. A line that
// scrolls into the scrollback is packed into a compact form (its text plus runs of colours and
// attributes, trailing blanks dropped): most of a terminal's memory is scrollback, and a plain
// array of cells would cost several times what tmux spends on the same history. Readers see the
// same Cell values in both forms.

#include "core/terminal/cell.h"
#include "core/terminal/line_arena.h"
#include "core/terminal/position.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace mirun {

class Anchor;
struct AnchorNode;
class Buffer;
class TerminalCore;

// A stretch of cells with the same colours and attributes, for drawing.
struct CellRun {
    Column start;
    int columns = 0; // cells covered, a wide character counting two
    Cell style;      // colours and attributes of the run (code point and width unused)
    QString text;    // the characters of the run; an empty cell reads as a space
};

class Line {
public:
    Line();
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // Columns stored. Cells at or beyond it read as empty; a scrollback line stores no trailing
    // blanks, so this can be less than the buffer's width.
    int length() const;
    Cell cell(Column column) const;
    // The line continues the line above it after an automatic wrap.
    bool wrapped() const { return m_wrapped; }
    // The column just past the last non-empty cell, counting a wide character's second column.
    Column trimmedLength() const;
    // Combining marks on the cell at `column` (empty when it has none).
    QString combiningMarks(Column column) const;
    // The characters of the non-empty cells in [from, to), with their combining marks; empty and
    // continuation cells add nothing.
    QString text(Column from, Column to) const;
    // Runs of same-styled cells covering [from, to) exactly (clamped to `to`, not to length()).
    QList<CellRun> runs(Column from, Column to) const;

private:
    friend class Anchor;
    friend class Buffer;
    friend class TerminalCore;
    struct Compact;
    struct Extra;

    // Screen form: exactly `columns` cells. Empty while the line is compact.
    std::vector<Cell> m_cells;
    // Screen form: every cell at or past this column is a never-written cell (all zero bytes),
    // so packing and trimming start here instead of scanning blanks from the right edge. It may
    // lie past the last such cell, never before it.
    int m_end = 0;
    // Scrollback form, or null while the line is on the screen.
    Compact* m_compact = nullptr;
    // Combining marks and anchors: most lines have neither.
    std::unique_ptr<Extra> m_extra;
    // Monotonic position in the buffer: row = position - lines dropped from the buffer's top.
    qint64 m_position = 0;
    bool m_wrapped = false;

    // Packs the line into its scrollback form, stored in `arena`. The cell array it no longer needs
    // is handed to `spare`, all blank (never-written cells), when given, so that the next new line
    // can reuse it instead of allocating.
    void pack(LineArena& arena, std::vector<Cell>* spare = nullptr);
    // Moves the compact form to new storage from `arena`, after the lines before it.
    void repack(LineArena& arena);
    void dropCompact();
    void unpack(int columns);
    // Makes a line that left the buffer ready to come back as a new blank line.
    void recycle();
    // Makes the screen form `columns` cells of `blank`, reusing `cells`, a cell array of
    // never-written cells given up by a packed line: for such a blank it is ready as it is.
    void adoptCells(std::vector<Cell>&& cells, int columns, const Cell& blank);
    void reuseAsBlank(int columns, const Cell& blank);
    void clearCells(int columns, const Cell& blank);
    // Notes that cells before `end` were written.
    void touch(int end)
    {
        if (end > m_end)
            m_end = end;
    }
    void setCombiningMarks(int column, const QString& marks);
    // Adds one mark to the cell at `column`; false when the cell already holds the most allowed.
    bool appendCombiningMark(int column, char32_t mark);
    bool hasCombiningMarks() const;
    // Whether a cell at or past `column` has marks.
    bool hasCombiningMarksFrom(int column) const;
    void dropCombiningMarks(int from, int to);
    void shiftCombiningMarks(int from, int delta, int columns);
    void attach(AnchorNode* node);
    void detach(AnchorNode* node);
    void detachAnchors();
    AnchorNode* firstAnchor() const;
    Extra& extra();
};

} // namespace mirun
