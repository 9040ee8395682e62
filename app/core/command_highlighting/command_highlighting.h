#pragma once

// Command highlighting for one session terminal: finds the command the user types at the remote
// shell prompt, follows it while the shell echoes and redraws the line, remembers finished
// commands with their colours, and hands the terminal view colour overrides for the rows it
// paints.
//
// It reads only the terminal's main buffer and knows nothing about the shell beyond the screen:
// a prompt is recognised by `_prompt` on the text in front of the cursor at the first keystroke,
// and the shell-integration markers (OSC 133 and 633, "A" to "D") open and close commands when
// the shell sends them. The owning terminal calls screenChanged() after each write of remote
// output, beforeInput() with each piece of user input before it is sent and shellMarker() from its
// OSC handler; the view calls desktopVisible() on every repaint. Positions are anchors in the
// buffer, so commands stay put while the screen scrolls. Everything runs on the UI thread.

#include "core/shell_syntax/shell_token_colors.h"
#include "core/terminal/anchor.h"
#include "core/terminal/cell.h"
#include "core/terminal/position.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirun {

class Buffer;
class Line;
class Terminal;

// Hash of a prompt or command text; equal texts give equal hashes and a collision counts as a
// match.
using TextHash = size_t;

// A cell position in the main buffer.
struct CellPosition {
    Row row;
    Column column;
};

// Colour overrides for one repaint: buffer row (scrollback included) to one colour per column of
// the view width; 0 means no override. Built fresh on every call; the caller owns it.
using VisibleColors = QHash<int, TokenColors>;

// One tracked command. Destroying it releases its anchors.
struct Command {
    Anchor start;                       // first cell of the command text, just after the prompt
    std::optional<TextHash> promptHash; // none when a shell-integration marker opened it
    std::optional<Anchor> end;          // set when finished
    bool submitted = false;             // Enter or Ctrl+C was sent while it was current
    std::optional<TextHash> textHash;   // of the text when finished
    std::optional<TokenColors> colors;  // of the text when finished
    // Rows (anchored at column 0) that continue the command after a line break the shell wrote
    // at a full row instead of an automatic wrap; usually none.
    std::vector<Anchor> carried;
};

class CommandHighlighting {
public:
    static constexpr int historyLimit = 256;
    static constexpr int recoveryAttempts = 64;
    static constexpr int maxLogicalRows = 128;
    static constexpr int maxCells = 8192;
    static constexpr int maxPrefixUnits = 8192;
    static constexpr ColorValue hostColor = packedRgb(0x6DDF86);

    explicit CommandHighlighting(const Terminal& terminal);
    ~CommandHighlighting();
    CommandHighlighting(const CommandHighlighting&) = delete;
    CommandHighlighting& operator=(const CommandHighlighting&) = delete;

    // After every write of remote output into the terminal.
    void screenChanged();
    // With every piece of user input, before it is sent. Never changes or delays the input.
    void beforeInput(QByteArrayView data);
    // The terminal's handler for OSC sequences it does not handle itself.
    void shellMarker(const QString& code, const QStringList& args);
    // Forgets everything, as when the session is connected again on the same terminal.
    void reset();

    // The colour source for the terminal view: overrides for rows firstRow to lastRow (both
    // inclusive, already clamped to the main buffer). Empty while the alternate screen is shown.
    VisibleColors desktopVisible(Row firstRow, Row lastRow) const;

    // The text of a command as it reads now: up to its end anchor when finished, to the end of
    // its logical line while it is typed. None when it cannot be read any more.
    std::optional<QString> text(const Command& command) const;

    // Whether the view may draw an override on this cell: only cells the remote side left in the
    // default colours and without any attribute take command colours.
    static bool overridable(const Cell& cell);

    const std::deque<std::unique_ptr<Command>>& history() const { return m_history; }
    const Command* current() const { return m_current.get(); }
    bool shellIntegration() const { return m_shellIntegration; }
    std::optional<TextHash> pendingPrompt() const { return m_pendingPrompt; }
    int recoveryTries() const { return m_recoveryTries; }

private:
    using CellVisitor = std::function<void(Row row, Column column, qsizetype offset)>;

    const Terminal& m_terminal;
    std::deque<std::unique_ptr<Command>> m_history;
    std::unique_ptr<Command> m_current;
    bool m_shellIntegration = false;
    std::optional<TextHash> m_pendingPrompt;
    int m_recoveryTries = 0;
    // Plain text typed while no command was open or after the current one was submitted: keys
    // the shell may echo after a prompt that was not on the screen yet when they were sent.
    QString m_typeahead;

    const Buffer& _buffer() const;
    CellPosition cursor() const;
    Row _firstRow(Row row) const;
    QString _prefix(Row row, Column column) const;
    bool _prefixMatches(const Command& command) const;
    std::optional<CellPosition> _logicalEnd(const Command& command) const;
    std::optional<QString> _read(const Command& command, CellPosition end,
                                 const CellVisitor& cell = {}) const;
    static bool continues(const Command& command, const Line& line);
    std::optional<CellPosition> carryOn(Command& command, CellPosition end, Row cursorRow);
    void _markPrompt(std::optional<TextHash> redrawnPrompt = std::nullopt);
    void _recoverPrompt();
    void markTypeahead();
    void open(CellPosition at, qsizetype promptUnits, TextHash promptHash);
    void noteTypeahead(QByteArrayView data);
    void _finish(bool atCursor = false);

    // Painting (the view's colour source).
    void paint(VisibleColors& colors, const Command& command, bool isCurrent, Row firstRow,
               Row lastRow) const;
    void paintHost(VisibleColors& colors, Row row, Column column, Row firstRow, Row lastRow) const;
    TokenColors& rowColors(VisibleColors& colors, Row row) const;
};

} // namespace mirun
