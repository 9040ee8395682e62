#pragma once

// The middle of the connection header: the server's host in bold, its environment chip, and the
// session's status as a coloured dot and text. As the room shrinks it goes from one row to a
// stacked form, and finally to the dot alone (which then carries the status for screen readers).

#include "core/sessions/session_types.h"

#include <QWidget>

namespace mirun {
class SessionTab;
}

namespace mirun::ui {

class ConnectionInfoText;
class ConnectionInfoChip;
class StatusDot;

class ConnectionInfo : public QWidget {
    Q_OBJECT

public:
    enum class Layout { row, stacked, dotOnly };

    // Breakpoints of the info's own width, before the width scale is applied.
    static constexpr int rowWidth = 390;
    static constexpr int statusTextWidth = 191;

    explicit ConnectionInfo(QWidget* parent = nullptr);

    // Takes the texts of the tab; nothing of the tab is kept.
    void setTab(const SessionTab& tab);
    // Whether the header is wide enough for the shell note in the status text.
    void setRoomForNote(bool room);

    Layout layoutMode() const { return m_layout; }
    QString title() const;
    QString titleToolTip() const;
    QString environment() const;
    // The status text as shown (also when hidden in the dot-only form).
    QString statusText() const;
    QString statusToolTip() const;
    bool statusTextVisible() const;
    QColor statusColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void place();

    ConnectionInfoText* m_title;
    ConnectionInfoChip* m_chip;
    QWidget* m_status;
    StatusDot* m_dot;
    ConnectionInfoText* m_statusText;
    Layout m_layout = Layout::row;
    SessionStatus m_sessionStatus = SessionStatus::connecting;
    QString m_shortStatus;
    QString m_longStatus;
    bool m_roomForNote = true;
};

} // namespace mirun::ui
