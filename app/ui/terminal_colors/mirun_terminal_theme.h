#pragma once

// The terminal's colour table and text style. The terminal view takes its default colours,
// the 16 ANSI colours and the 256-colour extension from here.

#include <QColor>
#include <QFont>
#include <QStringList>

#include <array>

namespace mirun::ui {

struct TerminalTheme {
    QRgb cursor;
    QRgb selection;
    QRgb foreground;
    QRgb background;
    std::array<QRgb, 16> ansi;

    // The colour of an indexed colour 0..255: the 16 ANSI colours, the 6x6x6 cube (16..231)
    // and the 24-step grey ramp (232..255). Indexes outside 0..255 give the foreground.
    constexpr QRgb indexed(int index) const
    {
        if (index >= 0 && index < 16)
            return ansi[static_cast<std::size_t>(index)];
        if (index >= 16 && index < 232) {
            const int cube = index - 16;
            return qRgb(cubeLevel(cube / 36), cubeLevel((cube / 6) % 6), cubeLevel(cube % 6));
        }
        if (index >= 232 && index < 256) {
            const int grey = 8 + 10 * (index - 232);
            return qRgb(grey, grey, grey);
        }
        return foreground;
    }

    static constexpr int cubeLevel(int step) { return step == 0 ? 0 : 55 + 40 * step; }
};

inline constexpr TerminalTheme MirunTerminalTheme = {
    0xFFF7F3EB, // cursor, drawn as a block
    0x664A80A5, // selection
    0xFFEEECE6, // default foreground
    0xFF0B0C0E, // default background
    {
        0xFF202328,
        0xFFDC6268,
        0xFF0DBC79,
        0xFFE5CF7D,
        0xFF55B6F1,
        0xFFBC71BC,
        0xFF42B4CA,
        0xFFE5E5E5,
        0xFF80868B,
        0xFFF48771,
        0xFF64D99C,
        0xFFF5E68A,
        0xFF72C6FF,
        0xFFE390E3,
        0xFF79D8EF,
        0xFFFFFFFF,
    },
};

// The terminal's text style: "IBM Plex Mono" at `fontSize` with its fallback families.
struct TerminalTextStyle {
    static constexpr qreal lineHeight = 1.34;

    static const QStringList& families();
    static QFont font(qreal fontSize);
    // The height of one terminal row, in pixels, for a font size.
    static qreal rowHeight(qreal fontSize) { return fontSize * lineHeight; }
};

} // namespace mirun::ui
