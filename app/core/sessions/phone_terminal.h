#pragma once

// The terminal of one session tab: the emulator's Terminal plus what the application adds on the
// way in and out.
//
// Shell output comes in through write() and is followed by a screenChanged() for the tab's
// command highlighting. Everything the user types, pastes or sends through a tool goes through
// keyInput(), textInput(), paste() or sendShortcut(): pending Ctrl/Alt from a shortcut key row
// are applied there, pastes are cleaned of control characters and multi-line pastes are reviewed
// first, and every piece of input is shown to command highlighting before it reaches the output
// callback (the shell channel while the tab is connected, nothing otherwise). The OSC handler of
// the emulator feeds command highlighting the shell-integration markers. Lives as long as its tab,
// across reconnections; everything runs on the UI thread.

#include "core/command_highlighting/command_highlighting.h"
#include "core/terminal/terminal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mirun {

class PhoneTerminal : public QObject {
    Q_OBJECT

public:
    static constexpr int scrollbackLines = 10000;
    // Queued output beyond this is shown at once, stall or not: the last line of defence for
    // memory should flow control ever fail to hold the server back.
    static constexpr qsizetype maxPendingOutput = 32 * 1024 * 1024;

    using OutputCallback = std::function<void(const QByteArray& data)>;
    // Shown a cleaned multi-line paste; answers true (send), false (drop) or nothing (dismissed).
    using PasteReview = std::function<QCoro::Task<std::optional<bool>>(const QString& text)>;

    explicit PhoneTerminal(int columns = 80, int rows = 24, QObject* parent = nullptr);
    ~PhoneTerminal() override;

    Terminal& terminal() { return m_terminal; }
    const Terminal& terminal() const { return m_terminal; }
    CommandHighlighting& commandColors() { return m_commandColors; }
    const CommandHighlighting& commandColors() const { return m_commandColors; }

    // Shell output, shown at once.
    void write(QByteArrayView data);
    // Shell output from the channel, queued and shown a piece at a time by the thread's
    // OutputPacer, so a flood never stalls input and painting. Queued output comes after
    // anything written before and before anything written after only once it is fed: callers
    // use one way or the other for one stream.
    void receive(QByteArray data);
    // Bytes received and not yet shown.
    qsizetype pendingOutput() const { return m_pendingBytes; }
    // Shows up to `maxBytes` of the queued output; returns whether some is still queued.
    bool feedPending(qsizetype maxBytes);
    // Forgets the queued output (a reconnected tab starts on a clean screen).
    void dropPendingOutput();
    // Told how many received bytes each feed took in: flow control counts queued bytes as not
    // yet delivered, so a flood waits at the server instead of in memory.
    void setOutputTaken(std::function<void(qint64 bytes)> callback);

    // Installs the output hook: command highlighting sees each piece of input first, then the
    // callback gets it. An empty callback removes the hook, so input goes nowhere.
    void onOutput(OutputCallback callback);

    // A key press the view does not handle itself; returns whether it produced input.
    bool keyInput(TerminalKey key, bool shift, bool alt, bool ctrl);
    // Typed text. Text with a line break in it is treated as a paste.
    void textInput(QStringView text);
    // Starts reviewAndPaste without waiting for it.
    void paste(const QString& text);
    // Cleans the text, asks for a review when it has several lines, and sends it.
    QCoro::Task<> reviewAndPaste(QString text);
    // One key as if pressed, for the terminal pane's tools.
    void sendShortcut(TerminalKey key, bool ctrl);

    bool pendingCtrl() const { return m_pendingCtrl; }
    bool pendingAlt() const { return m_pendingAlt; }
    void setPendingCtrl(bool pending) { m_pendingCtrl = pending; }
    void setPendingAlt(bool pending) { m_pendingAlt = pending; }
    // Called whenever the pending modifiers are cleared.
    void setModifiersChanged(std::function<void()> callback);

    void setPasteReview(PasteReview review);
    bool reviewing() const { return m_reviewing; }
    int pasteGeneration() const { return m_pasteGeneration; }
    // The tab disconnected: a review answered from now on sends nothing.
    void advancePasteGeneration() { ++m_pasteGeneration; }

    // What a paste becomes before it is reviewed or sent: CR LF and CR turned into LF, and every
    // control character but tab and LF removed (C0, DEL and C1).
    static QString cleanPaste(QStringView text);

private:
    // Declared first so it is destroyed last: command highlighting holds anchors in its buffer.
    Terminal m_terminal;
    CommandHighlighting m_commandColors;
    bool m_pendingCtrl = false;
    bool m_pendingAlt = false;
    std::function<void()> m_modifiersChanged;
    PasteReview m_pasteReview;
    QList<QByteArray> m_pending;
    qsizetype m_pendingOffset = 0; // bytes of m_pending.front() already shown
    qsizetype m_pendingBytes = 0;
    std::function<void(qint64 bytes)> m_outputTaken;
    bool m_reviewing = false;
    int m_pasteGeneration = 0;

    void clearPendingModifiers();
};

} // namespace mirun
