#pragma once

// Key encoding for the terminal type the sessions announce, xterm-256color: the bytes a key press
// sends to the remote side, following xterm's conventions (CSI 1;m X for modified cursor keys,
// SS3 in application cursor mode, CSI n~ for the editing and function keys, ESC prefix for Alt).
// The core has no GUI types, so the view maps its key events onto TerminalKey first.

#include "core/terminal/position.h"
#include "core/terminal/terminal_modes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace mirun {

enum class TerminalKey {
    enter,
    backspace,
    tab,
    escape,
    space,
    up,
    down,
    left,
    right,
    home,
    end,
    pageUp,
    pageDown,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    keyA,
    keyB,
    keyC,
    keyD,
    keyE,
    keyF,
    keyG,
    keyH,
    keyI,
    keyJ,
    keyK,
    keyL,
    keyM,
    keyN,
    keyO,
    keyP,
    keyQ,
    keyR,
    keyS,
    keyT,
    keyU,
    keyV,
    keyW,
    keyX,
    keyY,
    keyZ,
    digit0,
    digit1,
    digit2,
    digit3,
    digit4,
    digit5,
    digit6,
    digit7,
    digit8,
    digit9,
};

struct KeyModifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

enum class MouseButton { none, left, middle, right, wheelUp, wheelDown };
enum class MouseAction { press, release, motion };

namespace KeyEncoder {

// Bytes for one key press; empty when the key with these modifiers sends nothing.
QByteArray encodeKey(TerminalKey key, KeyModifiers modifiers, bool applicationCursorKeys);
// Bytes for typed text (UTF-8).
QByteArray encodeText(QStringView text);
// A paste as it goes to the remote side: wrapped in ESC [200~ ... ESC [201~ when the remote has
// switched bracketed paste on. Embedded end markers are removed so the paste cannot end early.
QByteArray bracketedPaste(QByteArrayView text, bool bracketed);

// A mouse report as xterm sends it for the tracking mode the remote asked for (SGR form with
// ?1006, the classic CSI M form otherwise); empty when the mode does not report this event.
// `column` and `row` are the cell under the pointer on the screen.
QByteArray encodeMouse(MouseAction action, MouseButton button, Column column, ScreenRow row,
                       KeyModifiers modifiers, MouseTracking tracking, bool sgr);
// Focus reports (?1004): ESC [ I when the view gains focus, ESC [ O when it loses it.
QByteArray encodeFocus(bool focused);

} // namespace KeyEncoder

} // namespace mirun
