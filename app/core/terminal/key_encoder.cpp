/*
 * Turns key presses, typed text, pastes, mouse events and focus changes into the bytes a terminal
 * sends to the program running in it. The functions keep no state: the modes that change the
 * encoding, such as application cursor keys, bracketed paste and mouse tracking, come in as
 * arguments on each call. An empty result means that there is nothing to send. Keys are sorted by
 * encodeKey into a few families, each with a helper that knows where its sequence carries the
 * modifiers.
 */
#include "core/terminal/key_encoder.h"

namespace mirun {

namespace KeyEncoder {

namespace {

constexpr char esc = '\x1b';

// xterm's modifier parameter: 1 + shift + 2 * alt + 4 * ctrl.
int modifierParameter(KeyModifiers m)
{
    // Ctrl+Shift gives 1 + 1 + 4 = 6, so Ctrl+Shift+Up is sent as CSI 1;6A.
    return 1 + (m.shift ? 1 : 0) + (m.alt ? 2 : 0) + (m.ctrl ? 4 : 0);
}

bool anyModifier(KeyModifiers m)
{
    return m.shift || m.alt || m.ctrl;
}

// Cursor keys and Home/End: CSI X (SS3 X in application mode), CSI 1;m X with modifiers.
QByteArray cursorKey(char final, KeyModifiers m, bool application)
{
    // Modifiers win over application mode: the SS3 form has no place for a parameter, so the CSI
    // form is used in both modes.
    if (anyModifier(m))
        return QByteArray("\x1b[1;") + QByteArray::number(modifierParameter(m)) + final;
    return QByteArray(1, esc) + (application ? 'O' : '[') + final;
}

// Editing and function keys with a number: CSI n ~, CSI n;m ~ with modifiers.
QByteArray tildeKey(int number, KeyModifiers m)
{
    QByteArray bytes = QByteArray("\x1b[") + QByteArray::number(number);
    // The parameter is left out when no modifier is held: Delete is CSI 3~, Ctrl+Delete CSI 3;5~.
    if (anyModifier(m))
        bytes += ';' + QByteArray::number(modifierParameter(m));
    return bytes + '~';
}

// F1-F4: SS3 P-S, CSI 1;m P-S with modifiers.
QByteArray ss3FunctionKey(char final, KeyModifiers m)
{
    if (anyModifier(m))
        return QByteArray("\x1b[1;") + QByteArray::number(modifierParameter(m)) + final;
    return QByteArray(1, esc) + 'O' + final;
}

// Alt is sent as an ESC in front of the bytes the key gives without it, so Alt+a becomes ESC a.
QByteArray withAlt(QByteArray bytes, KeyModifiers m)
{
    return m.alt ? QByteArray(1, esc) + bytes : bytes;
}

// Expects an unshifted base character. Ctrl is tried first, and a combination without a control
// code falls through to the plain character: Ctrl+9 sends "9". Shift changes letters only, and has
// no effect on a letter that Ctrl has already turned into a control code.
QByteArray character(char base, KeyModifiers m)
{
    if (m.ctrl) {
        // Keeping the low five bits maps a-z to 1-26: "c" is 0x63, so Ctrl+C sends 0x03.
        if (base >= 'a' && base <= 'z')
            return withAlt(QByteArray(1, char(base & 0x1F)), m);
        // The count-and-character constructor makes a one-byte array holding NUL; a string literal
        // would end at the NUL and give an empty one.
        if (base == ' ' || base == '2')
            return withAlt(QByteArray(1, '\0'), m);
        // xterm's legacy mappings for the digits 3-8 (ESC, FS, GS, RS, US, DEL).
        static constexpr char digits[] = {0, 0, 0, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x7F, 0};
        // A 0 in the table means no mapping, which is why "2", whose code really is NUL, is
        // handled before this.
        if (base >= '0' && base <= '9' && digits[base - '0'] != 0)
            return withAlt(QByteArray(1, digits[base - '0']), m);
    }
    char c = base;
    if (m.shift && c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    return withAlt(QByteArray(1, c), m);
}

} // namespace

QByteArray encodeKey(TerminalKey key, KeyModifiers m, bool application)
{
    switch (key) {
    case TerminalKey::enter:
        return withAlt(QByteArray(1, '\r'), m);
    case TerminalKey::backspace:
        return withAlt(QByteArray(1, m.ctrl ? '\x08' : '\x7f'), m);
    case TerminalKey::tab:
        // Shift+Tab has a sequence of its own, and Alt and Ctrl are not reported with it.
        if (m.shift)
            return QByteArrayLiteral("\x1b[Z");
        return withAlt(QByteArray(1, '\t'), m);
    case TerminalKey::escape:
        return withAlt(QByteArray(1, esc), m);
    case TerminalKey::space:
        return character(' ', m);
    case TerminalKey::up:
        return cursorKey('A', m, application);
    case TerminalKey::down:
        return cursorKey('B', m, application);
    case TerminalKey::right:
        return cursorKey('C', m, application);
    case TerminalKey::left:
        return cursorKey('D', m, application);
    case TerminalKey::home:
        return cursorKey('H', m, application);
    case TerminalKey::end:
        return cursorKey('F', m, application);
    case TerminalKey::insert:
        return tildeKey(2, m);
    case TerminalKey::del:
        return tildeKey(3, m);
    case TerminalKey::pageUp:
        return tildeKey(5, m);
    case TerminalKey::pageDown:
        return tildeKey(6, m);
    case TerminalKey::f1:
        return ss3FunctionKey('P', m);
    case TerminalKey::f2:
        return ss3FunctionKey('Q', m);
    case TerminalKey::f3:
        return ss3FunctionKey('R', m);
    case TerminalKey::f4:
        return ss3FunctionKey('S', m);
    case TerminalKey::f5:
        // The numbers from F5 to F12 are not consecutive: 16 and 22 are skipped.
        return tildeKey(15, m);
    case TerminalKey::f6:
        return tildeKey(17, m);
    case TerminalKey::f7:
        return tildeKey(18, m);
    case TerminalKey::f8:
        return tildeKey(19, m);
    case TerminalKey::f9:
        return tildeKey(20, m);
    case TerminalKey::f10:
        return tildeKey(21, m);
    case TerminalKey::f11:
        return tildeKey(23, m);
    case TerminalKey::f12:
        return tildeKey(24, m);
    default:
        break;
    }
    // The offsets below rely on the enumerators for A-Z, and likewise those for 0-9, being
    // consecutive and in order.
    if (key >= TerminalKey::keyA && key <= TerminalKey::keyZ)
        return character(char('a' + (int(key) - int(TerminalKey::keyA))), m);
    if (key >= TerminalKey::digit0 && key <= TerminalKey::digit9)
        return character(char('0' + (int(key) - int(TerminalKey::digit0))), m);
    return {};
}

QByteArray encodeText(QStringView text)
{
    return text.toUtf8();
}

QByteArray bracketedPaste(QByteArrayView text, bool bracketed)
{
    if (!bracketed)
        return text.toByteArray();
    // A paste that carried its own end marker could make the shell run the rest as typed input.
    QByteArray body = text.toByteArray();
    body.replace("\x1b[201~", "");
    return QByteArrayLiteral("\x1b[200~") + body + QByteArrayLiteral("\x1b[201~");
}

QByteArray encodeMouse(MouseAction action, MouseButton button, Column column, ScreenRow row,
                       KeyModifiers m, MouseTracking tracking, bool sgr)
{
    if (tracking == MouseTracking::none)
        return {};
    // The wheel counts as two buttons that are only ever pressed, so their releases are dropped
    // below.
    const bool wheel = button == MouseButton::wheelUp || button == MouseButton::wheelDown;
    if (action == MouseAction::motion) {
        if (tracking == MouseTracking::clicks)
            return {};
        // A drag is motion with a button held; motion without one is reported only by the tracking
        // mode beyond this.
        if (tracking == MouseTracking::drags && button == MouseButton::none)
            return {};
    }
    if (wheel && action == MouseAction::release)
        return {};
    int code = 0;
    switch (button) {
    case MouseButton::left:
        code = 0;
        break;
    case MouseButton::middle:
        code = 1;
        break;
    case MouseButton::right:
        code = 2;
        break;
    case MouseButton::none:
        code = 3;
        break;
    case MouseButton::wheelUp:
        code = 64;
        break;
    case MouseButton::wheelDown:
        code = 65;
        break;
    }
    // Motion and modifiers are added to the button code as separate bits: dragging with the left
    // button and Shift held gives 0 + 32 + 4 = 36.
    if (action == MouseAction::motion)
        code += 32;
    code += (m.shift ? 4 : 0) + (m.alt ? 8 : 0) + (m.ctrl ? 16 : 0);
    // Cells are counted from 0 here but from 1 in the reports, so the top left cell is sent as
    // 1;1.
    const int x = column.value + 1;
    const int y = row.value + 1;
    if (sgr) {
        // The final letter tells press from release, which lets the code keep the button on
        // release.
        return QByteArray("\x1b[<") + QByteArray::number(code) + ';' + QByteArray::number(x) + ';' +
               QByteArray::number(y) + (action == MouseAction::release ? 'm' : 'M');
    }
    // The classic form cannot say which button was released, nor reach past column 223.
    if (action == MouseAction::release)
        code = 3 + (code & ~3 & ~64);
    // Each value is sent as a single byte offset by 32, and 32 + 223 = 255 is the largest that
    // fits. An event further out is dropped, as a wrapped byte would report a wrong position.
    if (x > 223 || y > 223)
        return {};
    return QByteArray("\x1b[M") + char(32 + code) + char(32 + x) + char(32 + y);
}

// No mode is checked here, so the caller decides whether focus changes are reported at all.
QByteArray encodeFocus(bool focused)
{
    return focused ? QByteArrayLiteral("\x1b[I") : QByteArrayLiteral("\x1b[O");
}

} // namespace KeyEncoder

} // namespace mirun
