/*
 * Builds the terminal's font from one fixed family list, ordered so that the Latin monospace faces
 * are tried before the CJK, emoji and symbol faces, with the generic names last.
 */
#include "ui/terminal_colors/mirun_terminal_theme.h"

namespace mirun::ui {

const QStringList& TerminalTextStyle::families()
{
    static const QStringList list = {
        QStringLiteral("IBM Plex Mono"),
        QStringLiteral("Menlo"),
        QStringLiteral("Monaco"),
        QStringLiteral("Consolas"),
        QStringLiteral("Liberation Mono"),
        QStringLiteral("Courier New"),
        QStringLiteral("Noto Sans Mono CJK SC"),
        QStringLiteral("Noto Sans Mono CJK TC"),
        QStringLiteral("Noto Sans Mono CJK KR"),
        QStringLiteral("Noto Sans Mono CJK JP"),
        QStringLiteral("Noto Sans Mono CJK HK"),
        QStringLiteral("Noto Color Emoji"),
        QStringLiteral("Noto Sans Symbols"),
        QStringLiteral("monospace"),
        QStringLiteral("sans-serif"),
    };
    return list;
}

QFont TerminalTextStyle::font(qreal fontSize)
{
    QFont font(families().front());
    font.setFamilies(families());
    font.setStyleHint(QFont::Monospace, QFont::PreferAntialias);
    font.setFixedPitch(true);
    // Qt rejects a pixel size of zero or less, so the rounded size is kept at 1 or more: 13.4
    // gives 13, 0.2 gives 1.
    font.setPixelSize(std::max(1, qRound(fontSize)));
    font.setKerning(false);
    return font;
}

} // namespace mirun::ui
