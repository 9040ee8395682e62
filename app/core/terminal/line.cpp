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

// A cell as two words: character and foreground, then background, attributes, width and flags.
struct CellWords {
    quint64 low;
    quint64 high;
};

CellWords cellWords(const Cell& cell)
{
    static_assert(offsetof(Cell, foreground) == 4 && offsetof(Cell, background) == 8 &&
                  offsetof(Cell, attributes) == 12 && offsetof(Cell, width) == 14 &&
                  offsetof(Cell, flags) == 15);
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "cell words are read little-endian");
    CellWords words;
    std::memcpy(&words, &cell, sizeof words);
    return words;
}

// The background and attributes within the high word: equal styles have equal bits here and
// equal upper halves of the low word (the foreground).
constexpr quint64 styleMaskHigh = 0x0000FFFFFFFFFFFFull;

} // namespace

// One allocation: the header, then the runs, then one byte (narrow) or four bytes per cell.
// The header is padded to the runs' alignment so reading a run is never a misaligned access.
struct alignas(Run) Line::Compact {
    quint16 length;
    quint16 runCount;
    bool narrow;
    quint16 blockOffset; // where its LineArena block starts (see LineArena::Allocation)

    Run* runs() { return reinterpret_cast<Run*>(this + 1); }
    const Run* runs() const { return reinterpret_cast<const Run*>(this + 1); }
    quint8* text() { return reinterpret_cast<quint8*>(runs() + runCount); }
    const quint8* text() const { return reinterpret_cast<const quint8*>(runs() + runCount); }

    static size_t bytesFor(int length, int runCount, bool narrow)
    {
        static_assert(sizeof(Compact) % alignof(Run) == 0, "runs start aligned after the header");
        return sizeof(Compact) + sizeof(Run) * size_t(runCount) + size_t(length) * (narrow ? 1 : 4);
    }
    size_t bytes() const { return bytesFor(length, runCount, narrow); }

    static Compact* make(int length, int runCount, bool narrow, LineArena& arena)
    {
        const LineArena::Allocation allocation = arena.allocate(bytesFor(length, runCount, narrow));
        auto* compact = static_cast<Compact*>(allocation.memory);
        compact->length = quint16(length);
        compact->runCount = quint16(runCount);
        compact->narrow = narrow;
        compact->blockOffset = allocation.blockOffset;
        return compact;
    }
    static void destroy(Compact* compact) { LineArena::release(compact, compact->blockOffset); }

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
    dropCompact();
}

void Line::dropCompact()
{
    if (!m_compact)
        return;
    Compact::destroy(m_compact);
    m_compact = nullptr;
}

void Line::repack(LineArena& arena)
{
    if (!m_compact)
        return;
    const size_t bytes = m_compact->bytes();
    const LineArena::Allocation allocation = arena.allocate(bytes);
    std::memcpy(allocation.memory, m_compact, bytes);
    dropCompact();
    m_compact = static_cast<Compact*>(allocation.memory);
    m_compact->blockOffset = allocation.blockOffset;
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

void Line::pack(LineArena& arena, std::vector<Cell>* spare)
{
    if (m_compact)
        return;
    Cell* cells = m_cells.data();
    const int usedEnd = std::min(m_end, int(m_cells.size()));
    int length = usedEnd;
    while (length > 0 && blankDefault(cells[length - 1]))
        --length;
    // The first pass finds the runs of equal style and whether every character fits one byte
    // (almost all lines); the second writes the text straight into the packed form. Each cell is
    // read as two words: character and foreground, then background, attributes, width, flags.
    thread_local std::vector<Run> runs;
    runs.clear();
    quint64 previousLow = 0;
    quint64 previousHigh = 0;
    bool wide = false;
    for (int i = 0; i < length; ++i) {
        const CellWords words = cellWords(cells[i]);
        if (i == 0 || (words.low ^ previousLow) >> 32 != 0 ||
            ((words.high ^ previousHigh) & styleMaskHigh) != 0) {
            const Cell& c = cells[i];
            runs.push_back(Run{quint16(i), c.attributes, c.foreground, c.background});
        }
        previousLow = words.low;
        previousHigh = words.high;
        // Narrow: an empty cell (all zero) or a one-byte character of width 1 without flags.
        const quint32 codePoint = quint32(words.low);
        const quint32 widthAndFlags = quint32(words.high >> 48);
        wide |= (codePoint | widthAndFlags) != 0 && (codePoint > 0xFF || widthAndFlags != 1);
    }
    if (runs.empty())
        runs.push_back(Run{0, 0, CellColor(), CellColor()});
    Compact* compact = Compact::make(length, int(runs.size()), !wide, arena);
    std::memcpy(compact->runs(), runs.data(), runs.size() * sizeof(Run));
    quint8* text = compact->text();
    if (!wide) {
        for (int i = 0; i < length; ++i)
            text[i] = quint8(cells[i].codePoint);
    } else {
        for (int i = 0; i < length; ++i) {
            const Cell& c = cells[i];
            const quint32 value = quint32(c.codePoint) | (quint32(c.width) << widthShift) |
                                  (quint32(c.flags) << flagsShift);
            std::memcpy(text + size_t(i) * 4, &value, 4);
        }
    }
    m_compact = compact;
    m_end = 0;
    if (spare) {
        // Handed on blank, while its written part is still in the cache.
        std::memset(static_cast<void*>(cells), 0, size_t(usedEnd) * sizeof(Cell));
        *spare = std::move(m_cells);
        m_cells = std::vector<Cell>();
    } else {
        std::vector<Cell>().swap(m_cells);
    }
}

void Line::adoptCells(std::vector<Cell>&& cells, int columns, const Cell& blank)
{
    if (blankDefault(blank) && cells.size() == size_t(columns)) {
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
    dropCompact();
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
    dropCompact();
    m_cells = std::move(cells);
    m_end = length;
}

void Line::clearCells(int columns, const Cell& blank)
{
    dropCompact();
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
    // Counting is needed only once the line holds as many marks as one cell may.
    if (list.size() >= size_t(maxMarksPerCell) &&
        std::count_if(list.begin(), list.end(), [column](const CombiningMark& entry) {
            return entry.column == column;
        }) >= maxMarksPerCell)
        return false;
    list.push_back(CombiningMark{column, mark});
    return true;
}

bool Line::hasCombiningMarks() const
{
    return m_extra && !m_extra->marks.empty();
}

bool Line::hasCombiningMarksFrom(int column) const
{
    if (!m_extra)
        return false;
    return std::any_of(m_extra->marks.begin(), m_extra->marks.end(),
                       [column](const CombiningMark& entry) { return entry.column >= column; });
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
