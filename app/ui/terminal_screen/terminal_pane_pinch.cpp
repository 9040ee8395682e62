/*
 * Turns the tracked finger positions into a font size, measured from where the two fingers were
 * first seen together and not from the previous event.
 */
#include "ui/terminal_screen/terminal_pane_pinch.h"

#include "ui/terminal/terminal_pane_input.h"

#include <QLineF>

namespace mirun::ui {

void TerminalPanePinch::track(int id, QPointF position)
{
    m_pointers.insert(id, position);
}

void TerminalPanePinch::forget(int id)
{
    m_pointers.remove(id);
}

void TerminalPanePinch::reset()
{
    m_pointers.clear();
    m_startDistance.reset();
}

std::optional<qreal> TerminalPanePinch::evaluate(qreal currentSize)
{
    // Lifting or adding a finger ends the pinch; the next pair starts from its own distance and
    // the size reached by then.
    if (m_pointers.size() != 2) {
        m_startDistance.reset();
        return std::nullopt;
    }
    const auto first = m_pointers.cbegin();
    const qreal distance = QLineF(first.value(), std::next(first).value()).length();
    if (!m_startDistance) {
        m_startDistance = distance;
        m_startSize = currentSize;
        return std::nullopt;
    }
    return pinchFontSize(m_startSize, *m_startDistance, distance);
}

} // namespace mirun::ui
