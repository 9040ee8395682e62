#pragma once

// The two-line live preview of a session's shell on a full session card: the line above the
// cursor and the cursor's own line with a cursor mark, read from whichever screen (main or
// alternate) the terminal shows. The widget follows the terminal's changes at most a few times
// a second, so a flood of output costs the home screen next to nothing.

#include "core/sessions/session_tab.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace mirun {
class Terminal;
}

namespace mirun::ui {

// What the preview shows, read from a terminal.
struct ShellPreviewLines {
    enum class Mark { none, inverted, block };

    // The line above the cursor's line without trailing white space; empty when there is none.
    QString above;
    // The cursor's line before the cursor column.
    QString beforeCursor;
    // The character (grapheme cluster) under the cursor, drawn inverted; empty otherwise.
    QString underCursor;
    // The rest of the cursor's line. Without a mark this is everything from the cursor on.
    QString afterCursor;
    Mark mark = Mark::none;

    // The cursor mark is drawn only while `online` and the terminal shows its cursor.
    static ShellPreviewLines read(const Terminal& terminal, bool online);
    // The cursor's line as plain text, the mark left out.
    QString cursorLine() const { return beforeCursor + underCursor + afterCursor; }

    bool operator==(const ShellPreviewLines&) const = default;
};

class ShellPreview : public QWidget {
    Q_OBJECT

public:
    static constexpr int refreshIntervalMs = 120;

    explicit ShellPreview(SessionTab* tab, QWidget* parent = nullptr);

    SessionTab* tab() const { return m_tab; }
    // The cursor block is scaled with the text.
    void setTextScale(qreal scale);
    // Reads the terminal again now (the card calls it when the tab's status changes).
    void refresh();
    const ShellPreviewLines& lines() const { return m_lines; }
    // True between a change of the terminal and the throttled read that follows it.
    bool refreshPending() const { return m_throttle.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void terminalChanged();
    int lineStep() const;

    QPointer<SessionTab> m_tab;
    ShellPreviewLines m_lines;
    QTimer m_throttle;
    bool m_stale = false;
    qreal m_textScale = 1.0;
};

} // namespace mirun::ui
