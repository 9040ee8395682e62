#pragma once

// The modes a remote program can switch (SM/RM and DEC private modes), as the view and the
// session read them.

namespace mirun {

enum class MouseTracking {
    none,
    clicks,    // 1000: button press and release
    drags,     // 1002: also motion while a button is held
    allMotion, // 1003: all motion
};

struct TerminalModes {
    bool insert = false;                // IRM (4)
    bool autoWrap = true;               // DECAWM (?7)
    bool origin = false;                // DECOM (?6)
    bool applicationCursorKeys = false; // DECCKM (?1)
    bool applicationKeypad = false;     // DECKPAM / DECKPNM
    bool cursorVisible = true;          // DECTCEM (?25)
    bool bracketedPaste = false;        // ?2004
    bool focusReporting = false;        // ?1004
    bool sgrMouse = false;              // ?1006
    MouseTracking mouseTracking = MouseTracking::none;
    bool reverseVideo = false; // DECSCNM (?5)
};

} // namespace mirun
