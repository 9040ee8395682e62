#include "core/terminal/line.h"

#include "core/terminal/anchor.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace mirun {

namespace {

// Cell fields packed into the four-byte text of a compact line.
constexpr quint32 widthShift = 21;
constexpr quint32 flagsShift = 23;
constexpr quint32 codePointMask = (1u << widthShift) - 1;

struct Run {
    quint16 start;
    CellAttributes attributes;
    CellColor foreground;
    CellColor background;
};

// A never-written cell is all zero bytes; packing tests that with two loads, not five compares.
bool blankDefault(const Cell& cell)
{
    quint64 halves[2];
    std::memcpy(halves, &cell, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

// Colours and attributes side by side in the cell (bytes 4 to 13), compared as one value.
bool sameStyleFast(const Cell& a, const Cell& b)
{
    static_assert(offsetof(Cell, foreground) == 4 && offsetof(Cell, attributes) == 12);
    quint64 x;
    quint64 y;
    std::memcpy(&x, reinterpret_cast<const char*>(&a) + 4, 8);
    std::memcpy(&y, reinterpret_cast<const char*>(&b) + 4, 8);
    return x == y && a.attributes == b.attributes;
}

} // namespace

// One allocation: the header, then the runs, then one byte (narrow) or four bytes per cell.
// The header is padded to the runs' alignment so reading a run is never a misaligned access.
struct alignas(Run) Line::Compact {
    quint16 length;
    quint16 runCount;
    bool narrow;

    Run* runs() { return reinterpret_cast<Run*>(this + 1); }
    const Run* runs() const { return reinterpret_cast<const Run*>(this + 1); }
    quint8* text() { return reinterpret_cast<quint8*>(runs() + runCount); }
    const quint8* text() const { return reinterpret_cast<const quint8*>(runs() + runCount); }

    static Compact* make(int length, int runCount, bool narrow)
    {
        static_assert(sizeof(Compact) % alignof(Run) == 0, "runs start aligned after the header");
        const size_t bytes =
            sizeof(Compact) + sizeof(Run) * size_t(runCount) + size_t(length) * (narrow ? 1 : 4);
        auto* compact = static_cast<Compact*>(::operator new(bytes));
        compact->length = quint16(length);
        compact->runCount = quint16(runCount);
        compact->narrow = narrow;
        return compact;
    }
    static void destroy(Compact* compact) { ::operator delete(compact); }

    const Run* runAt(int column) const
    {
        const Run* first = runs();
        return std::upper_bound(first, first + runCount, column,
                                [](int value, const Run& r) { return value < r.start; }) -
               1;
    }

    // The cell's character, width and flags; colours and attributes come from its run.
    void readText(int column, Cell& cell) const
    {
        if (narrow) {
            cell.codePoint = text()[column];
            cell.width = cell.codePoint ? 1 : 0;
            cell.flags = 0;
        } else {
            quint32 packed;
            std::memcpy(&packed, text() + size_t(column) * 4, 4);
            cell.codePoint = packed & codePointMask;
            cell.width = quint8((packed >> widthShift) & 3);
            cell.flags = quint8((packed >> flagsShift) & 3);
        }
    }

    static void applyRun(const Run& run, Cell& cell)
    {
        cell.foreground = run.foreground;
        cell.background = run.background;
        cell.attributes = run.attributes;
    }

    Cell cell(int column) const
    {
        Cell cell;
        applyRun(*runAt(column), cell);
        readText(column, cell);
        return cell;
    }

    // Past the last cell with a character (or the right half of one).
    int trimmedLength() const
    {
        int end = length;
        if (narrow) {
            const quint8* bytes = text();
            while (end > 0 && bytes[end - 1] == 0)
                --end;
            return end;
        }
        const quint8* bytes = text();
        while (end > 0) {
            quint32 packed;
            std::memcpy(&packed, bytes + size_t(end - 1) * 4, 4);
            if (packed != 0)
                break;
            --end;
        }
        return end;
    }
};

// Combining marks are kept flat, one entry per mark in the order they came: a cell with marks
// costs a few bytes per mark and no string of its own.
struct CombiningMark {
    int column;
    char32_t codePoint;
};

struct Line::Extra {
    std::vector<CombiningMark> marks;
    AnchorNode* anchors = nullptr;
};

namespace {

// Marks kept on one cell: a pathological stream of them must not grow a cell without bound.
constexpr int maxMarksPerCell = 32;

void appendCodePoint(QString& text, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        text.append(QChar(char16_t(codePoint)));
    } else {
        text.append(QChar::highSurrogate(codePoint));
        text.append(QChar::lowSurrogate(codePoint));
    }
}

} // namespace

Line::Line() = default;

Line::~Line()
{
    detachAnchors();
    if (m_compact)
        Compact::destroy(m_compact);
}

int Line::length() const
{
    return m_compact ? m_compact->length : int(m_cells.size());
}

Cell Line::cell(Column column) const
{
    if (column.value < 0 || column.value >= length())
        return Cell{};
    if (m_compact)
        return m_compact->cell(column.value);
    return m_cells[size_t(column.value)];
}

Column Line::trimmedLength() const
{
    if (m_compact)
        return Column{m_compact->trimmedLength()};
    const Cell* cells = m_cells.data();
    for (int column = std::min(m_end, int(m_cells.size())) - 1; column >= 0; --column) {
        if (!cells[column].isEmpty())
            return Column{column + 1};
    }
    return Column{0};
}

QString Line::combiningMarks(Column column) const
{
    QString result;
    if (m_extra) {
        for (const CombiningMark& mark : m_extra->marks) {
            if (mark.column == column.value)
                appendCodePoint(result, mark.codePoint);
        }
    }
    return result;
}

QString Line::text(Column from, Column to) const
{
    QString result;
    const int end = std::min(to.value, length());
    for (int column = std::max(0, from.value); column < end; ++column) {
        const Cell c = cell(Column{column});
        if (c.codePoint == 0)
            continue;
        appendCodePoint(result, c.codePoint);
        if (c.flags & Cell::combining)
            result += combiningMarks(Column{column});
    }
    return result;
}

QList<CellRun> Line::runs(Column from, Column to) const
{
    QList<CellRun> result;
    const int stored = length();
    // A compact line's runs are walked alongside the columns rather than looked up per cell.
    const Run* styleRun = nullptr;
    const Run* runsEnd = nullptr;
    if (m_compact && from.value < stored) {
        styleRun = m_compact->runAt(std::max(0, from.value));
        runsEnd = m_compact->runs() + m_compact->runCount;
    }
    for (int column = std::max(0, from.value); column < to.value; ++column) {
        Cell c;
        if (column < stored) {
            if (m_compact) {
                while (styleRun + 1 < runsEnd && styleRun[1].start <= column)
                    ++styleRun;
                Compact::applyRun(*styleRun, c);
                m_compact->readText(column, c);
            } else {
                c = m_cells[size_t(column)];
            }
        }
        if (result.isEmpty() || !result.back().style.sameStyle(c)) {
            CellRun run;
            run.start = Column{column};
            run.style = c;
            run.style.codePoint = 0;
            run.style.width = 0;
            run.style.flags = 0;
            result.append(std::move(run));
        }
        CellRun& run = result.back();
        ++run.columns;
        if (c.isContinuation())
            continue;
        if (c.codePoint == 0) {
            run.text.append(QLatin1Char(' '));
            continue;
        }
        appendCodePoint(run.text, c.codePoint);
        if (c.flags & Cell::combining)
            run.text += combiningMarks(Column{column});
    }
    return result;
}

int Line::pack(std::vector<Cell>* spare)
{
    if (m_compact)
        return 0;
    const Cell* cells = m_cells.data();
    const int usedEnd = std::min(m_end, int(m_cells.size()));
    int length = usedEnd;
    while (length > 0 && blankDefault(cells[length - 1]))
        --length;
    // One pass collects the runs of equal style and each cell's text as four bytes; a line
    // whose every character fits one byte (almost all) is then stored with one byte per cell.
    thread_local std::vector<Run> runs;
    thread_local std::vector<quint32> packed;
    runs.clear();
    packed.resize(size_t(length));
    quint32 wide = 0;
    for (int i = 0; i < length; ++i) {
        const Cell& c = cells[i];
        if (i == 0 || !sameStyleFast(c, cells[i - 1]))
            runs.push_back(Run{quint16(i), c.attributes, c.foreground, c.background});
        const quint32 value = quint32(c.codePoint) | (quint32(c.width) << widthShift) |
                              (quint32(c.flags) << flagsShift);
        packed[size_t(i)] = value;
        // Narrow: an empty cell (all zero) or a one-byte character of width 1 without flags.
        wide |= value != 0 && (value & ~0xFFu) != (1u << widthShift);
    }
    const bool narrow = !wide;
    if (runs.empty())
        runs.push_back(Run{0, 0, CellColor(), CellColor()});
    Compact* compact = Compact::make(length, int(runs.size()), narrow);
    std::memcpy(compact->runs(), runs.data(), runs.size() * sizeof(Run));
    quint8* text = compact->text();
    if (narrow) {
        for (int i = 0; i < length; ++i)
            text[i] = quint8(packed[size_t(i)]);
    } else if (length > 0) {
        std::memcpy(text, packed.data(), size_t(length) * 4);
    }
    m_compact = compact;
    m_end = 0;
    if (spare) {
        *spare = std::move(m_cells);
        m_cells = std::vector<Cell>();
    } else {
        std::vector<Cell>().swap(m_cells);
    }
    return usedEnd;
}

void Line::adoptCells(std::vector<Cell>&& cells, int usedEnd, int columns, const Cell& blank)
{
    if (blankDefault(blank) && cells.size() == size_t(columns)) {
        std::fill(cells.begin(), cells.begin() + std::min(usedEnd, columns), blank);
        m_end = 0;
    } else {
        cells.assign(size_t(columns), blank);
        m_end = blankDefault(blank) ? 0 : columns;
    }
    m_cells = std::move(cells);
}

void Line::reuseAsBlank(int columns, const Cell& blank)
{
    recycle();
    clearCells(columns, blank);
}

void Line::recycle()
{
    detachAnchors();
    if (m_compact) {
        Compact::destroy(m_compact);
        m_compact = nullptr;
    }
    // A line coming back keeps its (empty) mark storage: lines with marks tend to follow lines
    // with marks, and the storage is then not allocated again.
    if (m_extra)
        m_extra->marks.clear();
    m_wrapped = false;
}

void Line::unpack(int columns)
{
    if (!m_compact) {
        m_cells.resize(size_t(columns));
        m_end = std::min(m_end, columns);
        return;
    }
    std::vector<Cell> cells(static_cast<size_t>(columns));
    const int length = std::min(columns, int(m_compact->length));
    for (int i = 0; i < length; ++i)
        cells[size_t(i)] = m_compact->cell(i);
    Compact::destroy(m_compact);
    m_compact = nullptr;
    m_cells = std::move(cells);
    m_end = length;
}

void Line::clearCells(int columns, const Cell& blank)
{
    if (m_compact) {
        Compact::destroy(m_compact);
        m_compact = nullptr;
    }
    if (blankDefault(blank) && m_cells.size() == size_t(columns)) {
        // Only the written part needs clearing: the rest is blank already.
        std::fill(m_cells.begin(), m_cells.begin() + std::min(m_end, columns), blank);
    } else {
        m_cells.assign(size_t(columns), blank);
    }
    m_end = blankDefault(blank) ? 0 : columns;
    if (m_extra)
        m_extra->marks.clear();
}

Line::Extra& Line::extra()
{
    if (!m_extra)
        m_extra = std::make_unique<Extra>();
    return *m_extra;
}

void Line::setCombiningMarks(int column, const QString& marks)
{
    dropCombiningMarks(column, column + 1);
    auto& list = extra().marks;
    for (const char32_t codePoint : marks.toUcs4())
        list.push_back(CombiningMark{column, codePoint});
}

bool Line::appendCombiningMark(int column, char32_t mark)
{
    auto& list = extra().marks;
    if (list.capacity() == 0)
        list.reserve(8);
    const auto onCell =
        std::count_if(list.begin(), list.end(),
                      [column](const CombiningMark& entry) { return entry.column == column; });
    if (onCell >= maxMarksPerCell)
        return false;
    list.push_back(CombiningMark{column, mark});
    return true;
}

bool Line::hasCombiningMarks() const
{
    return m_extra && !m_extra->marks.empty();
}

void Line::dropCombiningMarks(int from, int to)
{
    if (!m_extra || m_extra->marks.empty())
        return;
    auto& list = m_extra->marks;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const CombiningMark& entry) {
                                  return entry.column >= from && entry.column < to;
                              }),
               list.end());
}

void Line::shiftCombiningMarks(int from, int delta, int columns)
{
    if (!m_extra)
        return;
    auto& list = m_extra->marks;
    for (CombiningMark& entry : list) {
        if (entry.column >= from)
            entry.column += delta;
    }
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const CombiningMark& entry) {
                                  return entry.column < 0 || entry.column >= columns;
                              }),
               list.end());
}

void Line::attach(AnchorNode* node)
{
    Extra& e = extra();
    node->line = this;
    node->previous = nullptr;
    node->next = e.anchors;
    if (e.anchors)
        e.anchors->previous = node;
    e.anchors = node;
}

void Line::detach(AnchorNode* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        m_extra->anchors = node->next;
    if (node->next)
        node->next->previous = node->previous;
    node->line = nullptr;
    node->previous = nullptr;
    node->next = nullptr;
}

AnchorNode* Line::firstAnchor() const
{
    return m_extra ? m_extra->anchors : nullptr;
}

void Line::detachAnchors()
{
    if (!m_extra)
        return;
    for (AnchorNode* node = m_extra->anchors; node;) {
        AnchorNode* next = node->next;
        node->line = nullptr;
        node->previous = nullptr;
        node->next = nullptr;
        node = next;
    }
    m_extra->anchors = nullptr;
}

} // namespace mirun
