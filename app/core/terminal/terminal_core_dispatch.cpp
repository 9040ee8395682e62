// TerminalCore: what each control, escape, CSI and OSC sequence does. The machine's state and
// primitive operations are in terminal_core.cpp; this file only maps sequences onto them.

#include "core/terminal/char_widths.h"
#include "core/terminal/sgr.h"
#include "core/terminal/terminal.h"
#include "core/terminal/terminal_core.h"

#include <algorithm>

namespace mirun {

// Each handler reads the parsed sequence and either changes the cursor, modes, charsets and tab
// stops directly or calls a primitive that works on the active buffer. Escape and CSI handlers
// drop combinations of prefix, intermediate and final byte that they don't support, so a variant
// never runs as the plain sequence with the same final byte. Nearly everything here also raises
// m_changed, the flag behind takeChanged(); OSC sequences leave it alone. Answers to queries leave
// through reply(), while the bell, title and other OSC codes go to m_owner.
void TerminalCore::execute(quint8 control)
{
    switch (control) {
    case 0x07:
        emit m_owner.bell();
        break;
    case 0x08:
        // As in xterm, a pending wrap does not absorb the backspace.
        m_pendingWrap = false;
        // m_wrapped is read before m_y drops, so the flag belongs to the row the cursor is
        // leaving: it marks that row as the continuation of the one above.
        if (m_x > 0) {
            --m_x;
        } else if (m_y > 0 && currentLine().m_wrapped) {
            // Back over an automatic wrap, onto the end of the line above.
            --m_y;
            m_x = m_columns - 1;
        }
        break;
    case 0x09:
        tab(1);
        break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
        lineFeed();
        break;
    case 0x0D:
        carriageReturn();
        break;
    case 0x0E:
        m_charset = 1;
        break;
    case 0x0F:
        m_charset = 0;
        break;
    default:
        return;
    }
    // Reached only by the controls handled above; the default case returns first, so an ignored
    // control reports no change.
    m_changed = true;
}

void TerminalCore::escDispatch(char intermediate, char final)
{
    m_changed = true;
    if (intermediate == '(' || intermediate == ')') {
        // A final of '0' selects line graphics and any other final turns them off. This only fills
        // the G0 or G1 slot; SO and SI choose which slot is active.
        m_graphics[intermediate == '(' ? 0 : 1] = final == '0';
        return;
    }
    if (intermediate == '#' && final == '8') {
        // DECALN: fill the screen with E (used by terminal tests and vttest).
        for (int row = 0; row < m_rows; ++row) {
            Line& line = m_buffer->screenLineForWrite(ScreenRow{row});
            // Built from a default Cell rather than m_pen, so the current pen does not colour the
            // pattern.
            Cell e;
            e.codePoint = 'E';
            e.width = 1;
            line.clearCells(m_columns, e);
        }
        m_top = 0;
        m_bottom = m_rows - 1;
        moveTo(0, 0);
        return;
    }
    // Without this, a sequence such as ESC % 8 would fall through and restore the cursor.
    if (intermediate != 0)
        return;
    switch (final) {
    case '7':
        saveCursor();
        break;
    case '8':
        restoreCursor();
        break;
    case 'D':
        lineFeed();
        break;
    case 'E':
        carriageReturn();
        lineFeed();
        break;
    case 'M':
        reverseIndex();
        break;
    case 'H':
        m_tabStops[size_t(m_x)] = 1;
        break;
    case 'c':
        hardReset();
        break;
    case '=':
        m_modes.applicationKeypad = true;
        break;
    case '>':
        m_modes.applicationKeypad = false;
        break;
    default:
        break;
    }
}

void TerminalCore::csiDispatch(const CsiSequence& s)
{
    m_changed = true;
    // A count of zero means one, so CSI 0 A still moves up a row. Sequences where zero has its own
    // meaning, such as J, K and g, read the parameter again with s.at(0, 0).
    const int n = std::max(1, s.at(0, 1));
    if (s.intermediate == '!' && s.final == 'p') {
        softReset();
        return;
    }
    if (s.intermediate != 0)
        return; // cursor style and the like: nothing a reader of the buffer needs
    // Keeps private variants away from the plain switch below, where CSI > 4 m would otherwise
    // change the pen.
    if (s.prefix != 0 && s.prefix != '?') {
        if (s.final == 'c' && s.prefix == '>')
            deviceAttributes(s);
        return;
    }
    if (s.prefix == '?') {
        switch (s.final) {
        case 'h':
            setMode(s, true);
            break;
        case 'l':
            setMode(s, false);
            break;
        case 'J':
            eraseInDisplay(s.at(0, 0));
            break;
        case 'K':
            eraseInLine(s.at(0, 0));
            break;
        case 'n':
            deviceStatus(s);
            break;
        default:
            break;
        }
        return;
    }
    switch (s.final) {
    case '@':
        insertCells(n);
        break;
    case 'A': {
        // The top margin stops the cursor only if it starts at or below it. With m_top 5, moving
        // up 10 from row 7 ends on row 5, but from row 3 it ends on row 0.
        const int limit = m_y >= m_top ? m_top : 0;
        moveTo(m_x, std::max(limit, m_y - n));
        break;
    }
    case 'B':
    case 'e': {
        // The mirror image of A: with 24 rows and m_bottom 19, moving down 50 from row 10 stops at
        // 19, and from row 21 at 23.
        const int limit = m_y <= m_bottom ? m_bottom : m_rows - 1;
        moveTo(m_x, std::min(limit, m_y + n));
        break;
    }
    case 'C':
    case 'a':
        moveTo(m_x + n, m_y);
        break;
    case 'D':
        moveTo(m_x - n, m_y);
        break;
    case 'E': {
        const int limit = m_y <= m_bottom ? m_bottom : m_rows - 1;
        moveTo(0, std::min(limit, m_y + n));
        break;
    }
    case 'F': {
        const int limit = m_y >= m_top ? m_top : 0;
        moveTo(0, std::max(limit, m_y - n));
        break;
    }
    case 'G':
    case '`':
        moveTo(n - 1, m_y);
        break;
    case 'H':
    case 'f':
        // Parameters come as row then column, counted from 1, while moveToOrigin takes x first,
        // counted from 0: CSI 5;10 H becomes (9, 4).
        moveToOrigin(std::max(1, s.at(1, 1)) - 1, n - 1);
        break;
    case 'I':
        m_pendingWrap = false;
        tab(n);
        break;
    case 'J':
        eraseInDisplay(s.at(0, 0));
        break;
    case 'K':
        eraseInLine(s.at(0, 0));
        break;
    case 'L':
        insertLines(n);
        break;
    case 'M':
        deleteLines(n);
        break;
    case 'P':
        deleteCells(n);
        break;
    case 'S':
        m_buffer->scrollUp(m_top, m_bottom, n, blank());
        break;
    case 'T':
        // With several parameters, T is xterm's mouse highlight tracking request, not a scroll.
        if (s.count <= 1)
            m_buffer->scrollDown(m_top, m_bottom, n, blank());
        break;
    case 'X': {
        Line& line = currentLine();
        eraseCells(line, m_x, m_x + n);
        break;
    }
    case 'Z':
        backTab(n);
        break;
    case 'b':
        // REP: repeat the last printed character.
        // At most one line's worth: a huge count would otherwise cost a long stall for a few
        // bytes of input.
        if (m_lastPrinted != 0) {
            // A zero-width character is raised to 1, so printOne is always given one or two
            // columns.
            const int width = std::clamp(int(CharWidths::instance().of(m_lastPrinted)), 1, 2);
            for (int i = 0; i < std::min(n, m_columns); ++i)
                printOne(m_lastPrinted, width);
        }
        break;
    case 'c':
        deviceAttributes(s);
        break;
    case 'd':
        moveToOrigin(m_x, n - 1);
        break;
    case 'g':
        if (s.at(0, 0) == 0)
            m_tabStops[size_t(m_x)] = 0;
        else if (s.at(0, 0) == 3)
            std::fill(m_tabStops.begin(), m_tabStops.end(), 0);
        break;
    case 'h':
        setMode(s, true);
        break;
    case 'l':
        setMode(s, false);
        break;
    case 'm':
        Sgr::apply(s, m_pen);
        break;
    case 'n':
        deviceStatus(s);
        break;
    case 'r':
        // Converts to rows counted from 0. A bottom that is zero, absent or too large means the
        // last row: with 24 rows, both CSI 5;0 r and CSI 5;100 r give 4 and 23.
        setScrollRegion(std::max(1, s.at(0, 1)) - 1,
                        std::min(m_rows, s.at(1, m_rows) == 0 ? m_rows : s.at(1, m_rows)) - 1);
        break;
    case 's':
        saveCursor();
        break;
    case 'u':
        restoreCursor();
        break;
    default:
        break;
    }
}

void TerminalCore::deviceStatus(const CsiSequence& s)
{
    const int request = s.at(0, 0);
    if (request == 5 && s.prefix == 0) {
        reply(QByteArrayLiteral("\x1b[0n"));
    } else if (request == 6) {
        // In origin mode the row is reported relative to the scroll region: with m_top 4 and m_y 6
        // the reply says row 3.
        const int row = m_modes.origin ? m_y - m_top : m_y;
        reply(QByteArray(s.prefix == '?' ? "\x1b[?" : "\x1b[") + QByteArray::number(row + 1) + ';' +
              QByteArray::number(m_x + 1) + 'R');
    }
}

void TerminalCore::deviceAttributes(const CsiSequence& s)
{
    if (s.at(0, 0) != 0)
        return;
    if (s.prefix == '>')
        reply(QByteArrayLiteral("\x1b[>0;10;1c"));
    else
        reply(QByteArrayLiteral("\x1b[?62;22c"));
}

void TerminalCore::oscDispatch(QByteArrayView payload)
{
    // Only the first semicolon ends the code, so a title may contain more of them: "0;a;b" sets
    // the title "a;b".
    const qsizetype separator = payload.indexOf(';');
    const QByteArrayView codeBytes = separator < 0 ? payload : payload.first(separator);
    const QString code = QString::fromUtf8(codeBytes);
    if (code == u"0" || code == u"2") {
        const QString title =
            separator < 0 ? QString() : QString::fromUtf8(payload.sliced(separator + 1));
        // titleChanged is emitted only for a different title, so programs that resend the same one
        // at each prompt cause no extra signals.
        if (title != m_title) {
            m_title = title;
            emit m_owner.titleChanged(m_title);
        }
        return;
    }
    if (code == u"1")
        return; // icon name
    // Empty fields are kept so that positions hold: "8;;x" gives an empty string and then "x".
    // With no semicolon the list stays empty.
    QStringList args;
    if (separator >= 0)
        args = QString::fromUtf8(payload.sliced(separator + 1)).split(QLatin1Char(';'));
    if (m_owner.m_oscHandler)
        m_owner.m_oscHandler(code, args);
}

} // namespace mirun
