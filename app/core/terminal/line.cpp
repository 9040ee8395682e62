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
        const size_t bytes = sizeof(Compact) + sizeof(Run) * size_t(runCount)
            + size_t(length) * (narrow ? 1 : 4);
        auto* compact = static_cast<Compact*>(::operator new(bytes));
        compact->length = quint16(length);
        compact->runCount = quint16(runCount);
        compact->narrow = narrow;
        return compact;
    }
    static void destroy(Compact* compact) { ::operator delete(compact); }

    Cell cell(int column) const
    {
        Cell cell;
        const Run* first = runs();
        const Run* last = first + runCount;
        const Run* run = std::upper_bound(first, last, column,
                             [](int value, const Run& r) { return value < r.start; })
            - 1;
        cell.foreground = run->foreground;
        cell.background = run->background;
        cell.attributes = run->attributes;
        if (narrow) {
            cell.codePoint = text()[column];
            cell.width = cell.codePoint ? 1 : 0;
        } else {
            quint32 packed;
            std::memcpy(&packed, text() + size_t(column) * 4, 4);
            cell.codePoint = packed & codePointMask;
            cell.width = quint8((packed >> widthShift) & 3);
            cell.flags = quint8((packed >> flagsShift) & 3);
        }
        return cell;
    }
};

struct Line::Extra {
    std::vector<std::pair<int, QString>> marks;
    AnchorNode* anchors = nullptr;
};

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
    for (int column = length() - 1; column >= 0; --column) {
        if (!cell(Column{column}).isEmpty())
            return Column{column + 1};
    }
    return Column{0};
}

QString Line::combiningMarks(Column column) const
{
    if (m_extra) {
        for (const auto& [at, marks] : m_extra->marks) {
            if (at == column.value)
                return marks;
        }
    }
    return {};
}

QString Line::text(Column from, Column to) const
{
    QString result;
    const int end = std::min(to.value, length());
    for (int column = std::max(0, from.value); column < end; ++column) {
        const Cell c = cell(Column{column});
        if (c.codePoint == 0)
            continue;
        result.append(QChar::fromUcs4(c.codePoint));
        if (c.flags & Cell::combining)
            result += combiningMarks(Column{column});
    }
    return result;
}

QList<CellRun> Line::runs(Column from, Column to) const
{
    QList<CellRun> result;
    for (int column = std::max(0, from.value); column < to.value; ++column) {
        const Cell c = cell(Column{column});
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
        run.text.append(QChar::fromUcs4(c.codePoint));
        if (c.flags & Cell::combining)
            run.text += combiningMarks(Column{column});
    }
    return result;
}

void Line::pack(std::vector<Cell>* spare)
{
    if (m_compact)
        return;
    const Cell* cells = m_cells.data();
    int length = int(m_cells.size());
    while (length > 0 && blankDefault(cells[length - 1]))
        --length;
    // One pass collects the runs of equal style and the text as bytes, assuming every
    // character fits in one (almost always true); a wider one switches to four bytes per cell.
    thread_local std::vector<Run> runs;
    thread_local std::vector<quint8> bytes;
    runs.clear();
    bytes.resize(size_t(length));
    bool narrow = true;
    for (int i = 0; i < length; ++i) {
        const Cell& c = cells[i];
        if (i == 0 || !sameStyleFast(c, cells[i - 1]))
            runs.push_back(Run{quint16(i), c.attributes, c.foreground, c.background});
        narrow &= c.flags == 0 && c.codePoint <= 0xFF && (c.codePoint == 0 || c.width == 1);
        bytes[size_t(i)] = quint8(c.codePoint);
    }
    if (runs.empty())
        runs.push_back(Run{0, 0, CellColor(), CellColor()});
    Compact* compact = Compact::make(length, int(runs.size()), narrow);
    std::memcpy(compact->runs(), runs.data(), runs.size() * sizeof(Run));
    quint8* text = compact->text();
    if (narrow) {
        if (length > 0)
            std::memcpy(text, bytes.data(), size_t(length));
    } else {
        for (int i = 0; i < length; ++i) {
            const Cell& c = cells[i];
            const quint32 packed = quint32(c.codePoint) | (quint32(c.width) << widthShift)
                | (quint32(c.flags) << flagsShift);
            std::memcpy(text + size_t(i) * 4, &packed, 4);
        }
    }
    m_compact = compact;
    if (spare) {
        *spare = std::move(m_cells);
        m_cells = std::vector<Cell>();
    } else {
        std::vector<Cell>().swap(m_cells);
    }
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
    m_extra.reset();
    m_wrapped = false;
}

void Line::unpack(int columns)
{
    if (!m_compact) {
        m_cells.resize(size_t(columns));
        return;
    }
    std::vector<Cell> cells(static_cast<size_t>(columns));
    const int length = std::min(columns, int(m_compact->length));
    for (int i = 0; i < length; ++i)
        cells[size_t(i)] = m_compact->cell(i);
    Compact::destroy(m_compact);
    m_compact = nullptr;
    m_cells = std::move(cells);
}

void Line::clearCells(int columns, const Cell& blank)
{
    if (m_compact) {
        Compact::destroy(m_compact);
        m_compact = nullptr;
    }
    m_cells.assign(size_t(columns), blank);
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
    auto& list = extra().marks;
    for (auto& [at, existing] : list) {
        if (at == column) {
            existing = marks;
            return;
        }
    }
    list.emplace_back(column, marks);
}

void Line::dropCombiningMarks(int from, int to)
{
    if (!m_extra)
        return;
    auto& list = m_extra->marks;
    list.erase(std::remove_if(list.begin(), list.end(),
                   [&](const auto& entry) { return entry.first >= from && entry.first < to; }),
        list.end());
}

void Line::shiftCombiningMarks(int from, int delta, int columns)
{
    if (!m_extra)
        return;
    auto& list = m_extra->marks;
    for (auto& entry : list) {
        if (entry.first >= from)
            entry.first += delta;
    }
    list.erase(std::remove_if(list.begin(), list.end(),
                   [&](const auto& entry) { return entry.first < 0 || entry.first >= columns; }),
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
