#pragma once

// The emulator behind Terminal: cursor, pen, modes, charsets, tab stops, scroll region and saved
// cursor, carrying out what the EscapeParser reports on the main or the alternate Buffer.
//
// Terminal is the public face (hooks, signals, input); this class is the machine and calls back
// into it only for bytes to send, OSC codes it does not handle, the title and the bell.

#include "core/terminal/buffer.h"
#include "core/terminal/char_widths.h"
#include "core/terminal/escape_parser.h"
#include "core/terminal/terminal_modes.h"

#include <QString>

#include <vector>

namespace mirun {

class Terminal;

class TerminalCore final : public EscapeParser::Handler {
public:
    TerminalCore(Terminal& owner, int columns, int rows, int scrollbackLimit);

    void write(QByteArrayView bytes);
    void resize(int columns, int rows);
    void hardReset();
    // Whether anything a reader can see changed since the last call.
    bool takeChanged();
    // Off: every character goes the one-at-a-time way (printOne) instead of in runs, which is
    // what the runs are tested against. On by default.
    void setRunPrinting(bool on) { m_runPrinting = on; }

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    const Buffer& buffer() const { return *m_buffer; }
    const Buffer& mainBuffer() const { return m_main; }
    const Buffer& alternateBuffer() const { return m_alternate; }
    Buffer& mainBufferForWrite() { return m_main; }
    bool alternateScreen() const { return m_buffer == &m_alternate; }
    int cursorRow() const { return m_y; }
    int cursorColumn() const { return m_x; }
    const TerminalModes& modes() const { return m_modes; }
    const QString& title() const { return m_title; }

    // EscapeParser::Handler
    void printAscii(const char* text, int length) override;
    void print(const char32_t* codePoints, int count) override;
    const quint8* printUtf8(const quint8* begin, const quint8* end) override;
    void execute(quint8 control) override;
    void escDispatch(char intermediate, char final) override;
    void csiDispatch(const CsiSequence& sequence) override;
    void oscDispatch(QByteArrayView payload) override;

private:
    struct SavedCursor {
        int x = 0;
        int y = 0;
        Cell pen;
        bool origin = false;
        bool pendingWrap = false;
        bool graphics[2] = {false, false};
        int charset = 0;
    };

    Line& currentLine() { return m_buffer->screenLineForWrite(ScreenRow{m_y}); }
    Cell blank() const;
    void printOne(char32_t codePoint, int width);
    // Prints the longest run from `codePoints` that fits into the current line as it stands;
    // returns how many code points it took (0 when the first one needs printOne).
    int printRun(const char32_t* codePoints, int count, const CharWidths& widths);
    // After a run wrote cells start..end-1 of `line`: mends the wide characters it cut at
    // either edge and moves the cursor past it, ending `last`.
    void endRun(Line& line, int start, int end, bool rightHalfFirst, char32_t last);
    void combine(char32_t codePoint);
    void clearWideAround(Line& line, int from, int to);
    void wrap();
    void lineFeed();
    void reverseIndex();
    void carriageReturn();
    void moveTo(int x, int y);
    void moveToOrigin(int x, int y);
    void tab(int count);
    void backTab(int count);
    void eraseInDisplay(int mode);
    void eraseInLine(int mode);
    void eraseCells(Line& line, int from, int to);
    void insertCells(int count);
    void deleteCells(int count);
    void insertLines(int count);
    void deleteLines(int count);
    void setMode(const CsiSequence& sequence, bool on);
    void setPrivateMode(int mode, bool on);
    void setScrollRegion(int top, int bottom);
    void saveCursor();
    void restoreCursor();
    void switchScreen(bool alternate, bool saveRestore);
    void softReset();
    void deviceStatus(const CsiSequence& sequence);
    void deviceAttributes(const CsiSequence& sequence);
    void resetTabStops();
    void reply(const QByteArray& bytes);

    Terminal& m_owner;
    EscapeParser m_parser;
    Buffer m_main;
    Buffer m_alternate;
    Buffer* m_buffer;
    int m_columns;
    int m_rows;
    int m_x = 0;
    int m_y = 0;
    // The cursor stands on the last column and the next character goes to the next line.
    bool m_pendingWrap = false;
    Cell m_pen;
    int m_top = 0;
    int m_bottom;
    TerminalModes m_modes;
    bool m_graphics[2] = {false, false}; // G0, G1 hold DEC special graphics
    int m_charset = 0;                   // 0: G0 active (SI), 1: G1 (SO)
    std::vector<quint8> m_tabStops;
    SavedCursor m_savedMain;
    SavedCursor m_savedAlternate;
    char32_t m_lastPrinted = 0;
    QString m_title;
    bool m_changed = false;
    bool m_runPrinting = true;
};

} // namespace mirun
