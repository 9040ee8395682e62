#pragma once

// The packed cell colour: one 32-bit value per foreground or background of a cell.
//
//   0                          the terminal's default colour
//   kind 1 (bits 25-26 = 1)    one of the 16 named ANSI colours (SGR 30-37, 90-97), index in bits
//   0-7 kind 2 (bits 25-26 = 2)    a 256-colour palette index (SGR 38;5;n), index in bits 0-7 kind
//   3 (bits 25-26 = 3)    direct RGB (SGR 38;2;r;g;b), 0xRRGGBB in bits 0-23
//
// All other bits are 0. Command highlighting hands out direct colours in exactly this form, so a
// view can compare and draw them without converting.

#include <QtGlobal>

namespace mirun {

class CellColor {
public:
    enum class Kind : quint8 { none = 0, named = 1, indexed = 2, rgb = 3 };

    constexpr CellColor() = default;
    constexpr explicit CellColor(quint32 packed)
        : m_value(packed)
    {}

    static constexpr CellColor named(int index)
    {
        return CellColor((quint32(Kind::named) << kindShift) | (quint32(index) & 0x0F));
    }
    static constexpr CellColor indexed(int index)
    {
        return CellColor((quint32(Kind::indexed) << kindShift) | (quint32(index) & 0xFF));
    }
    static constexpr CellColor rgb(quint32 rgb)
    {
        return CellColor((quint32(Kind::rgb) << kindShift) | (rgb & 0xFFFFFF));
    }
    static constexpr CellColor rgb(int red, int green, int blue)
    {
        return rgb((quint32(red & 0xFF) << 16) | (quint32(green & 0xFF) << 8) |
                   quint32(blue & 0xFF));
    }

    constexpr quint32 value() const { return m_value; }
    constexpr bool isDefault() const { return m_value == 0; }
    constexpr Kind kind() const { return Kind((m_value >> kindShift) & 3); }
    // The palette index of a named (0-15) or indexed (0-255) colour.
    constexpr int index() const { return int(m_value & 0xFF); }
    // 0xRRGGBB of a direct colour.
    constexpr quint32 rgbValue() const { return m_value & 0xFFFFFF; }

    constexpr bool operator==(const CellColor&) const = default;

private:
    static constexpr int kindShift = 25;

    quint32 m_value = 0;
};

} // namespace mirun
