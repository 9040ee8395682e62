#pragma once

// Two-finger pinch zoom over the terminal: the pointers currently down with their latest
// positions, and the distance and font size the pinch started from.

#include <QHash>
#include <QPointF>

#include <optional>

namespace mirun::ui {

class TerminalPanePinch {
public:
    // A pointer went down or moved.
    void track(int id, QPointF position);
    // A pointer went up.
    void forget(int id);
    // Every pointer is gone (the touch sequence was cancelled).
    void reset();

    // After the pointers of one event were tracked or forgotten: the font size the pinch asks
    // for, or none. The first moment with exactly two pointers only notes where the pinch
    // starts (the distance and `currentSize`).
    std::optional<qreal> evaluate(qreal currentSize);

    int pointers() const { return int(m_pointers.size()); }

private:
    QHash<int, QPointF> m_pointers;
    std::optional<qreal> m_startDistance;
    qreal m_startSize = 14;
};

} // namespace mirun::ui
