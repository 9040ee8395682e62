#pragma once

// Feeds shell output into the tabs' terminals a slice at a time, so that a flood never keeps the
// UI thread from its input and painting.
//
// Output arrives from the network far faster than anyone can read it. A tab queues what it
// receives (PhoneTerminal::receive) and asks the pacer of its thread for a turn; each turn of the
// event loop, the pacer feeds the waiting terminals in rounds of small pieces for at most
// sliceBudget, then gives the event loop back (a zero-time timer comes after the input and paint
// events already waiting). Tabs take their pieces in turn, so one flooding tab cannot starve the
// others. How much output waits is bounded by the flow control on the way in, which counts
// queued bytes as undelivered until a terminal took them.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace mirun {

class PhoneTerminal;

class OutputPacer : public QObject {
    Q_OBJECT

public:
    // Time for output per turn of the event loop: a quarter of a 60 Hz frame, leaving the rest
    // for input, painting and everything else.
    static constexpr std::chrono::milliseconds sliceBudget{4};
    // Bytes one terminal takes at a time before the pacer looks at the clock and the next tab.
    static constexpr qsizetype pieceBytes = 16 * 1024;

    // The pacer of the calling thread (the UI thread, where the terminals live).
    static OutputPacer& forThisThread();

    // `terminal` has output waiting; it is fed on a coming turn.
    void schedule(PhoneTerminal* terminal);
    // Feeds every waiting terminal now, however long it takes (tests, shutdown).
    void drain();

private:
    OutputPacer();

    QList<QPointer<PhoneTerminal>> m_waiting;
    QTimer m_turn;

    void feed();
};

} // namespace mirun
