#include "core/terminal/buffer.h"

#include "core/terminal/char_widths.h"

#include <algorithm>

namespace mirun {

Buffer::Buffer(int columns, int rows, int scrollbackLimit)
    : m_columns(std::max(1, columns))
    , m_rows(std::max(1, rows))
    , m_scrollbackLimit(std::max(0, scrollbackLimit))
{
    for (int i = 0; i < m_rows; ++i)
        m_lines.push_back(newLine(Cell{}));
    renumber(0, lineCount());
}

Buffer::~Buffer() = default;

std::unique_ptr<Line> Buffer::newLine(const Cell& blank)
{
    auto line = std::make_unique<Line>();
    line->m_cells.assign(size_t(m_columns), blank);
    return line;
}

void Buffer::renumber(int fromIndex, int toIndex)
{
    for (int i = fromIndex; i < toIndex; ++i)
        m_lines[size_t(i)]->m_position = m_dropped + i;
}

Anchor Buffer::createAnchor(Row row, Column column) const
{
    Anchor anchor;
    anchor.m_node = std::make_unique<AnchorNode>();
    anchor.m_node->buffer = this;
    anchor.m_node->column = std::max(0, column.value);
    const int index = std::clamp(row.value, 0, lineCount() - 1);
    // Anchors are bookkeeping beside the content, not content: placing one changes nothing a
    // reader can see.
    const_cast<Line&>(*m_lines[size_t(index)]).attach(anchor.m_node.get());
    return anchor;
}

void Buffer::setScrollbackLimit(int limit)
{
    m_scrollbackLimit = std::max(0, limit);
    trimScrollback();
}

void Buffer::trimScrollback()
{
    while (scrollbackLines() > m_scrollbackLimit) {
        m_lines.pop_front();
        ++m_dropped;
    }
}

void Buffer::prefetchOldest() const
{
    // The oldest lines are the next to be dropped and have long left the processor's caches:
    // their memory is fetched while the next line is printed, not when it is dropped. The line
    // after next gets its object fetched, the next one (whose object the previous call fetched)
    // its packed form and extras, which recycling touches.
    if (scrollbackLines() < 3)
        return;
    __builtin_prefetch(m_lines[2].get());
    const Line& next = *m_lines[1];
    if (next.m_compact)
        __builtin_prefetch(next.m_compact);
    if (next.m_extra)
        __builtin_prefetch(next.m_extra.get());
}

void Buffer::scrollUp(int top, int bottom, int count, const Cell& blank, bool intoScrollback)
{
    top = std::clamp(top, 0, m_rows - 1);
    bottom = std::clamp(bottom, top, m_rows - 1);
    count = std::min(count, bottom - top + 1);
    if (count <= 0)
        return;
    const int screenStart = lineCount() - m_rows;
    if (intoScrollback && top == 0 && bottom == m_rows - 1 && m_scrollbackLimit > 0) {
        for (int i = 0; i < count; ++i) {
            // In a steady flood the scrollback is full: the line trimmed off its top and the
            // cell array the packed line gives up become the new blank line, so scrolling
            // allocates only the packed form.
            std::vector<Cell> cells;
            m_lines[size_t(lineCount() - m_rows)]->pack(m_arena, &cells);
            std::unique_ptr<Line> line;
            if (scrollbackLines() + 1 > m_scrollbackLimit) {
                line = std::move(m_lines.front());
                m_lines.pop_front();
                ++m_dropped;
                line->recycle();
            } else {
                line = std::make_unique<Line>();
            }
            line->adoptCells(std::move(cells), m_columns, blank);
            m_lines.push_back(std::move(line));
            m_lines.back()->m_position = m_dropped + lineCount() - 1;
        }
        trimScrollback();
        prefetchOldest();
        return;
    }
    // Lines scrolled out of a region leave the buffer; their objects are reused as the new blank
    // lines, with their anchors detached first. One pass moves the rest up and renumbers them.
    const int first = screenStart + top;
    const int last = screenStart + bottom;
    m_leaving.clear();
    for (int i = first; i < first + count; ++i)
        m_leaving.push_back(std::move(m_lines[size_t(i)]));
    for (int i = first; i <= last - count; ++i) {
        std::unique_ptr<Line>& to = m_lines[size_t(i)];
        to = std::move(m_lines[size_t(i + count)]);
        to->m_position = m_dropped + i;
    }
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<Line>& to = m_lines[size_t(last - count + 1 + i)];
        to = std::move(m_leaving[size_t(i)]);
        to->reuseAsBlank(m_columns, blank);
        to->m_position = m_dropped + last - count + 1 + i;
    }
}

void Buffer::scrollDown(int top, int bottom, int count, const Cell& blank)
{
    top = std::clamp(top, 0, m_rows - 1);
    bottom = std::clamp(bottom, top, m_rows - 1);
    count = std::min(count, bottom - top + 1);
    if (count <= 0)
        return;
    const int screenStart = lineCount() - m_rows;
    const int first = screenStart + top;
    const int last = screenStart + bottom;
    m_leaving.clear();
    for (int i = last - count + 1; i <= last; ++i)
        m_leaving.push_back(std::move(m_lines[size_t(i)]));
    for (int i = last; i >= first + count; --i) {
        std::unique_ptr<Line>& to = m_lines[size_t(i)];
        to = std::move(m_lines[size_t(i - count)]);
        to->m_position = m_dropped + i;
    }
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<Line>& to = m_lines[size_t(first + i)];
        to = std::move(m_leaving[size_t(i)]);
        to->reuseAsBlank(m_columns, blank);
        to->m_position = m_dropped + first + i;
    }
}

void Buffer::clearScrollback()
{
    const int count = scrollbackLines();
    for (int i = 0; i < count; ++i)
        m_lines.pop_front();
    m_dropped += count;
}

void Buffer::clearScreen(const Cell& blank)
{
    for (int row = 0; row < m_rows; ++row) {
        Line& line = screenLineForWrite(ScreenRow{row});
        line.clearCells(m_columns, blank);
        line.m_wrapped = false;
    }
}

void Buffer::reset()
{
    m_dropped += lineCount();
    m_lines.clear();
    for (int i = 0; i < m_rows; ++i)
        m_lines.push_back(newLine(Cell{}));
    renumber(0, lineCount());
}

void Buffer::resetScreen()
{
    for (int i = 0; i < m_rows; ++i)
        m_lines.pop_back();
    for (int i = 0; i < m_rows; ++i)
        m_lines.push_back(newLine(Cell{}));
    renumber(lineCount() - m_rows, lineCount());
}

void Buffer::resize(int columns, int rows, int& cursorRow, int& cursorColumn, bool reflow)
{
    columns = std::max(1, columns);
    rows = std::max(1, rows);
    // Height first, then width, in the order tmux uses, so that both agree on what ends up in
    // the scrollback.
    if (rows != m_rows)
        resizeRows(rows, cursorRow);
    if (columns != m_columns) {
        if (reflow) {
            this->reflow(columns, cursorRow, cursorColumn);
        } else {
            for (int row = 0; row < m_rows; ++row) {
                Line& line = screenLineForWrite(ScreenRow{row});
                line.m_cells.resize(size_t(columns));
                line.m_end = std::min(line.m_end, columns);
                // A wide character cut in half at the new edge becomes a blank.
                if (line.m_cells[size_t(columns - 1)].width == 2)
                    line.m_cells[size_t(columns - 1)] = Cell{};
                line.dropCombiningMarks(columns, 1 << 30);
            }
            m_columns = columns;
        }
    }
    cursorColumn = std::clamp(cursorColumn, 0, m_columns - 1);
    cursorRow = std::clamp(cursorRow, 0, m_rows - 1);
    trimScrollback();
    renumber(0, lineCount());
}

void Buffer::resizeRows(int rows, int& cursorRow)
{
    if (rows < m_rows) {
        // Rows below the cursor go first; the rest move into the scrollback (or out of the
        // buffer when there is none).
        int needed = m_rows - rows;
        const int below = std::clamp(m_rows - 1 - cursorRow, 0, needed);
        for (int i = 0; i < below; ++i)
            m_lines.pop_back();
        needed -= below;
        cursorRow -= needed;
        for (int i = 0; i < needed; ++i)
            m_lines[size_t(lineCount() - (m_rows - below) + i)]->pack(m_arena);
        m_rows = rows;
    } else {
        int needed = rows - m_rows;
        const int pulled = std::min(needed, scrollbackLines());
        for (int i = 0; i < pulled; ++i)
            m_lines[size_t(lineCount() - m_rows - 1 - i)]->unpack(m_columns);
        cursorRow += pulled;
        needed -= pulled;
        for (int i = 0; i < needed; ++i)
            m_lines.push_back(newLine(Cell{}));
        m_rows = rows;
    }
    renumber(0, lineCount());
}

void Buffer::reflow(int columns, int& cursorRow, int& cursorColumn)
{
    const int cursorLine = lineCount() - m_rows + cursorRow;
    const CharWidths& widths = CharWidths::instance();
    std::deque<std::unique_ptr<Line>> result;
    int newCursorLine = -1;
    int newCursorColumn = 0;
    std::vector<Cell> cells;
    std::vector<std::pair<int, QString>> marks;
    std::vector<std::pair<AnchorNode*, int>> anchors;
    std::vector<std::pair<int, int>> where; // cell index -> (row in the logical line, column)
    std::vector<int> restored;              // columns of narrowed wide characters in one row

    for (int first = 0; first < lineCount();) {
        int last = first + 1;
        while (last < lineCount() && m_lines[size_t(last)]->m_wrapped)
            ++last;
        // Most lines are one row that fits the new width: they stay as they are. Coming from one
        // column, every line goes the long way, which gives narrowed wide characters their
        // second cell back.
        if (last == first + 1 && m_columns > 1 &&
            m_lines[size_t(first)]->trimmedLength().value <= columns) {
            if (first == cursorLine) {
                newCursorLine = int(result.size());
                newCursorColumn = std::min(cursorColumn, columns - 1);
            }
            result.push_back(std::move(m_lines[size_t(first)]));
            first = last;
            continue;
        }

        // Gather the logical line's cells, and where the cursor and the anchors sit in it.
        cells.clear();
        marks.clear();
        anchors.clear();
        int cursorOffset = -1;
        for (int index = first; index < last; ++index) {
            Line& line = *m_lines[size_t(index)];
            const int base = int(cells.size());
            const int length = line.trimmedLength().value;
            restored.clear();
            for (int column = 0; column < length; ++column) {
                Cell cell = line.cell(Column{column});
                if (cell.flags & Cell::combining)
                    marks.emplace_back(int(cells.size()), line.combiningMarks(Column{column}));
                // A wide character narrowed to fit one column gets its two cells back.
                const bool narrowed =
                    cell.width == 1 && cell.codePoint >= 0x1100 && widths.of(cell.codePoint) == 2;
                if (narrowed)
                    cell.width = 2;
                cells.push_back(cell);
                if (narrowed) {
                    cell.codePoint = 0;
                    cell.width = 0;
                    cell.flags = Cell::continuation;
                    cells.push_back(cell);
                    restored.push_back(column);
                }
            }
            // A column's place in the logical line, counting the cells given back above.
            const auto offsetOf = [&](int column) {
                return base + column +
                       int(std::count_if(restored.begin(), restored.end(),
                                         [column](int at) { return at < column; }));
            };
            if (index == cursorLine)
                cursorOffset = offsetOf(cursorColumn);
            for (AnchorNode* node = line.firstAnchor(); node; node = node->next)
                anchors.emplace_back(node, offsetOf(node->column));
        }

        // Split it into rows of the new width; a wide character that does not fit moves on.
        where.assign(cells.size() + 1, {0, 0});
        std::vector<std::unique_ptr<Line>> rows;
        int column = columns; // start a row at once
        for (size_t n = 0; n < cells.size(); ++n) {
            const Cell& cell = cells[n];
            if (cell.isContinuation() && n > 0 && cells[n - 1].width == 2) {
                // One column holds only the narrowed first half.
                if (columns > 1) {
                    rows.back()->m_cells[size_t(column++)] = cell;
                    rows.back()->touch(column);
                }
                where[n] = {int(rows.size()) - 1, column - 1};
                continue;
            }
            if (column >= columns || (cell.width == 2 && column == columns - 1 && columns > 1)) {
                auto line = std::make_unique<Line>();
                line->m_cells.assign(size_t(columns), Cell{});
                line->m_wrapped = !rows.empty();
                rows.push_back(std::move(line));
                column = 0;
            }
            rows.back()->m_cells[size_t(column)] = cell;
            rows.back()->touch(column + 1);
            if (cell.width == 2 && columns == 1)
                rows.back()->m_cells[0].width = 1;
            where[n] = {int(rows.size()) - 1, column};
            ++column;
        }
        if (rows.empty()) {
            auto line = std::make_unique<Line>();
            line->m_cells.assign(size_t(columns), Cell{});
            rows.push_back(std::move(line));
            column = 0;
        }
        where[cells.size()] = {int(rows.size()) - 1, column};
        rows.front()->m_wrapped = m_lines[size_t(first)]->m_wrapped;
        auto place = [&](int offset) {
            if (offset < int(cells.size()))
                return where[size_t(offset)];
            // Past the text: keep the distance on the last row, as far as it goes.
            auto [row, at] = where[cells.size()];
            return std::pair<int, int>{row, std::min(at + offset - int(cells.size()), columns - 1)};
        };
        for (const auto& [at, text] : marks) {
            const auto [row, col] = where[size_t(at)];
            rows[size_t(row)]->setCombiningMarks(col, text);
        }
        for (const auto& [node, offset] : anchors) {
            const auto [row, col] = place(offset);
            node->line->detach(node);
            rows[size_t(row)]->attach(node);
            node->column = col;
        }
        if (cursorOffset >= 0) {
            const auto [row, col] = place(cursorOffset);
            newCursorLine = int(result.size()) + row;
            newCursorColumn = col;
        }
        for (auto& line : rows)
            result.push_back(std::move(line));
        first = last;
    }

    m_lines = std::move(result);
    m_columns = columns;
    while (lineCount() < m_rows)
        m_lines.push_back(newLine(Cell{}));
    // The screen is the last rows of the re-wrapped buffer; screen lines hold full cell arrays,
    // the others are packed. Lines that kept their packed form move to new storage too, so
    // that the arena's blocks again hold lines in the order they will leave.
    const int screenStart = lineCount() - m_rows;
    for (int index = 0; index < lineCount(); ++index) {
        Line& line = *m_lines[size_t(index)];
        if (index < screenStart) {
            if (line.m_compact)
                line.repack(m_arena);
            else
                line.pack(m_arena);
        } else {
            line.unpack(columns);
            if (line.m_cells[size_t(columns - 1)].width == 2)
                line.m_cells[size_t(columns - 1)] = Cell{};
            line.dropCombiningMarks(columns, 1 << 30);
        }
    }
    if (newCursorLine >= screenStart) {
        cursorRow = newCursorLine - screenStart;
        cursorColumn = newCursorColumn;
    } else {
        cursorRow = 0;
        cursorColumn = 0;
    }
}

QString Buffer::text(Row startRow, Column startColumn, Row endRow, Column endColumn) const
{
    QString result;
    const int first = std::max(0, startRow.value);
    const int last = std::min(lineCount() - 1, endRow.value);
    for (int row = first; row <= last; ++row) {
        const Line& l = line(Row{row});
        if (row > first && !l.wrapped())
            result.append(QLatin1Char('\n'));
        const int from = row == first ? startColumn.value : 0;
        int to = row == last ? endColumn.value : m_columns;
        // Trailing blanks are not part of a line's text; a wrapped line's are (they are spaces
        // the program printed before the wrap).
        const bool nextWrapped = row + 1 < lineCount() && line(Row{row + 1}).wrapped();
        if (!(row < last && nextWrapped))
            to = std::min(to, l.trimmedLength().value);
        const qsizetype lineStart = result.size();
        for (int column = std::max(0, from); column < to; ++column) {
            const Cell cell = l.cell(Column{column});
            if (cell.isContinuation())
                continue;
            if (cell.codePoint == 0) {
                result.append(QLatin1Char(' '));
                continue;
            }
            if (cell.codePoint < 0x10000) {
                result.append(QChar(char16_t(cell.codePoint)));
            } else {
                result.append(QChar::highSurrogate(cell.codePoint));
                result.append(QChar::lowSurrogate(cell.codePoint));
            }
            if (cell.flags & Cell::combining)
                result += l.combiningMarks(Column{column});
        }
        if (!(row < last && nextWrapped)) {
            qsizetype end = result.size();
            while (end > lineStart && result.at(end - 1) == QLatin1Char(' '))
                --end;
            result.truncate(end);
        }
    }
    return result;
}

} // namespace mirun
