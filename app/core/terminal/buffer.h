#pragma once

// The lines of one terminal screen: the scrollback, then the screen, in one sequence.
//
// Rows index that sequence from 0 at the oldest scrollback line; the screen is always the last
// rows() lines. When the scrollback grows past its limit the oldest lines are dropped, which moves
// every row down by one; droppedLines() counts those so that a view can keep its place. A Terminal
// has two buffers, the main one (with scrollback) and the alternate screen (without); readers get
// them as const references from the Terminal and never change them. The mutating operations are
// what the emulator uses to carry out escape sequences.

#include "core/terminal/anchor.h"
#include "core/terminal/line.h"

#include <QString>

#include <deque>
#include <memory>
#include <vector>

namespace mirun {

class Buffer {
public:
    static constexpr int defaultScrollbackLimit = 10000;

    Buffer(int columns, int rows, int scrollbackLimit);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int lineCount() const { return int(m_lines.size()); }
    int scrollbackLines() const { return lineCount() - m_rows; }
    int scrollbackLimit() const { return m_scrollbackLimit; }
    // Lines removed from the top since the buffer was made; row + droppedLines() is stable.
    qint64 droppedLines() const { return m_dropped; }

    Row screenTop() const { return Row{lineCount() - m_rows}; }
    Row toRow(ScreenRow row) const { return Row{lineCount() - m_rows + row.value}; }
    // Precondition: 0 <= row < lineCount().
    const Line& line(Row row) const { return *m_lines[size_t(row.value)]; }
    const Line& screenLine(ScreenRow row) const { return line(toRow(row)); }

    // A new anchor on the line at `row` (clamped into the buffer) at `column`. Anchors are not
    // content, so readers holding a const buffer may place them.
    Anchor createAnchor(Row row, Column column) const;

    // Text from (startRow, startColumn) up to, not including, (endRow, endColumn), as a
    // selection copies it: empty cells inside a line read as spaces, trailing blanks are dropped,
    // and lines are joined by "\n" except where the next line is a wrapped continuation.
    QString text(Row startRow, Column startColumn, Row endRow, Column endColumn) const;

    // Emulator side.
    Line& mutableLine(Row row) { return *m_lines[size_t(row.value)]; }
    Line& screenLineForWrite(ScreenRow row) { return *m_lines[size_t(toRow(row).value)]; }
    void setScrollbackLimit(int limit);
    // Scrolls screen rows [top, bottom] up by count, blank lines coming in at the bottom. With
    // the full screen as the region and `intoScrollback`, lines leaving the top go into the
    // scrollback (when the buffer keeps one); otherwise they leave the buffer.
    void scrollUp(int top, int bottom, int count, const Cell& blank, bool intoScrollback = true);
    // Scrolls screen rows [top, bottom] down by count, blank lines coming in at the top.
    void scrollDown(int top, int bottom, int count, const Cell& blank);
    void clearScrollback();
    // Blanks every screen line (lines keep their identity and their anchors).
    void clearScreen(const Cell& blank);
    // Drops every line (anchors detach) and starts again with a blank screen.
    void reset();
    // Replaces the screen lines by blank ones (anchors on them detach); the scrollback stays.
    void resetScreen();
    // Changes the size; the cursor (screen row and column) is updated to stay on its character.
    // A lower screen drops the rows below the cursor first and moves the rest into the
    // scrollback; a taller one takes lines back from it. A new width with `reflow` re-wraps
    // every logical line (rows joined by automatic wraps) to it, as tmux does, and anchors move
    // with their character; without it lines are cut or padded.
    void resize(int columns, int rows, int& cursorRow, int& cursorColumn, bool reflow);

private:
    // Declared before the lines, so that it outlives them.
    LineArena m_arena;
    std::deque<std::unique_ptr<Line>> m_lines;
    int m_columns;
    int m_rows;
    int m_scrollbackLimit;
    qint64 m_dropped = 0;
    // Lines on their way out of a scroll region, kept to reuse the storage.
    std::vector<std::unique_ptr<Line>> m_leaving;

    std::unique_ptr<Line> newLine(const Cell& blank);
    void resizeRows(int rows, int& cursorRow);
    void reflow(int columns, int& cursorRow, int& cursorColumn);
    void renumber(int fromIndex, int toIndex);
    void trimScrollback();
    void prefetchOldest() const;
};

} // namespace mirun
