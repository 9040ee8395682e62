#pragma once

// One character cell of the terminal buffer, as readers (the view, command highlighting) see it.
//
// The screen keeps its lines as arrays of these 16-byte cells so that printing writes them in
// place; scrollback lines are stored in a compact form and hand out the same Cell values (see
// Line). A wide character takes two cells: the first has width 2 and the code point, the second
// is a continuation cell (width 0, no code point). Combining marks are kept beside the line, and
// a cell that has some carries the `combining` flag.

#include "core/terminal/cell_color.h"

#include <QtGlobal>

namespace mirun {

enum class CellAttribute : quint16 {
    bold = 1 << 0,
    faint = 1 << 1,
    italic = 1 << 2,
    underline = 1 << 3,
    doubleUnderline = 1 << 4,
    blink = 1 << 5,
    inverse = 1 << 6,
    invisible = 1 << 7,
    strikethrough = 1 << 8,
    overline = 1 << 9,
};

// A set of CellAttribute bits.
using CellAttributes = quint16;

constexpr CellAttributes operator|(CellAttribute a, CellAttribute b)
{
    return CellAttributes(quint16(a) | quint16(b));
}

struct Cell {
    enum Flag : quint8 {
        continuation = 1 << 0, // right half of a wide character
        combining = 1 << 1,    // has combining marks (Line::combiningMarks)
    };

    char32_t codePoint = 0; // 0: empty (never written, or erased)
    CellColor foreground;
    CellColor background;
    CellAttributes attributes = 0;
    quint8 width = 0; // 1 or 2 for a character; 0 for an empty or continuation cell
    quint8 flags = 0;

    constexpr bool isEmpty() const { return codePoint == 0 && !(flags & continuation); }
    constexpr bool isContinuation() const { return flags & continuation; }
    constexpr bool has(CellAttribute attribute) const { return attributes & quint16(attribute); }
    // Same colours and attributes: cells that can be drawn as one run.
    constexpr bool sameStyle(const Cell& other) const
    {
        return foreground == other.foreground && background == other.background &&
               attributes == other.attributes;
    }

    constexpr bool operator==(const Cell&) const = default;
};

static_assert(sizeof(Cell) == 16, "cells are kept small: the screen is arrays of them");

} // namespace mirun
