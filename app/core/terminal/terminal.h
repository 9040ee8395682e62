#pragma once

// A terminal: what a remote program's output does to a screen, and what keys send back.
//
// Remote output goes in through write() as raw bytes (UTF-8 with escape sequences; partial
// characters and sequences are kept until the next write). The result is read from the shown
// Buffer (main or alternate screen), the cursor and the modes. Everything the terminal sends to
// the remote side (key presses, typed text, pastes and the replies to status requests) goes out
// through the output hook; a size change is reported through the resize hook. OSC sequences the
// terminal does not handle itself (everything but the window title) go to the OSC handler, which
// is how shell-integration markers reach command highlighting. A view repaints on changed(),
// which is emitted once per write() that changed anything, never per character.
//
// The window title is stored and signalled, never reported back to the remote side.

#include "core/terminal/buffer.h"
#include "core/terminal/key_encoder.h"
#include "core/terminal/position.h"
#include "core/terminal/terminal_modes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace mirun {

class TerminalCore;

class Terminal : public QObject {
    Q_OBJECT

public:
    // Bytes for the remote side (UTF-8 text and escape sequences).
    using OutputHook = std::function<void(const QByteArray& data)>;
    using ResizeHook = std::function<void(int columns, int rows, int pixelWidth, int pixelHeight)>;
    // `code` is the OSC number as text ("133"), `args` the remaining parameters split at ';'.
    using OscHandler = std::function<void(const QString& code, const QStringList& args)>;

    explicit Terminal(int columns = 80, int rows = 24, QObject* parent = nullptr);
    ~Terminal() override;

    // Remote output.
    void write(QByteArrayView bytes);
    // Full reset, as ESC c: both screens cleared, scrollback dropped (anchors detach), modes back
    // to their defaults.
    void reset();

    // The size in cells (and, for the resize hook, in pixels). Calls the resize hook when it
    // changes.
    void resize(int columns, int rows, int pixelWidth = 0, int pixelHeight = 0);
    int columns() const;
    int rows() const;

    // The buffer shown now: the alternate screen while a full-screen program has it.
    const Buffer& buffer() const;
    const Buffer& mainBuffer() const;
    const Buffer& alternateBuffer() const;
    bool alternateScreen() const;
    int scrollbackLimit() const;
    void setScrollbackLimit(int lines);

    // The cursor in the shown buffer. The column stays below columns() even while a wrap is
    // pending after the last column.
    ScreenRow cursorRow() const;
    Column cursorColumn() const;
    Row cursorAbsoluteRow() const;
    bool cursorVisible() const;

    const TerminalModes& modes() const;
    bool bracketedPaste() const { return modes().bracketedPaste; }
    QString title() const;

    void setOutputHook(OutputHook hook);
    bool hasOutputHook() const { return bool(m_outputHook); }
    void setResizeHook(ResizeHook hook);
    void setOscHandler(OscHandler handler);

    // Input from the user, encoded for the remote side and passed to the output hook. keyInput
    // returns whether the key produced any bytes.
    bool keyInput(TerminalKey key, KeyModifiers modifiers);
    void textInput(QStringView text);
    // Wrapped for bracketed paste when the remote has switched it on.
    void paste(QStringView text);
    // Mouse and focus reports, sent only when the remote has asked for them; each returns
    // whether it sent anything (a view handles the mouse itself otherwise).
    bool mouseInput(MouseAction action, MouseButton button, Column column, ScreenRow row,
                    KeyModifiers modifiers);
    bool focusInput(bool focused);
    // Passes bytes to the output hook, if there is one.
    void sendOutput(const QByteArray& data);

signals:
    void changed();
    void titleChanged(const QString& title);
    void bell();

private:
    friend class TerminalCore;

    std::unique_ptr<TerminalCore> m_core;
    OutputHook m_outputHook;
    ResizeHook m_resizeHook;
    OscHandler m_oscHandler;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
};

} // namespace mirun
