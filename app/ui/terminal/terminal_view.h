#pragma once

// The widget that shows a session's terminal and takes the user's input for it.
//
// It draws the shown buffer of a Terminal (scrollback included, scrolled by pixels) with the
// selection and highlights of its TerminalController, and sizes the terminal to the cells that
// fit inside its padding. It never writes to the remote side itself: keys and typed text go to
// the input callbacks (the session's terminal decides where bytes go), and a key handler
// installed by the pane sees every key press first. Output can arrive far faster than a screen
// refreshes, so a change of the terminal only schedules a frame, and frames come at most once
// per refresh interval.
//
// A foreground source, when installed, is asked once per paint for colour overrides of the rows
// about to be drawn; an override applies only to cells in the default colours without any
// attribute, so whatever the remote side coloured keeps its colours.

#include "core/terminal/position.h"
#include "core/terminal/terminal.h"
#include "core/terminal/terminal_controller.h"
#include "ui/terminal/terminal_key_map.h"
#include "ui/terminal/terminal_painter.h"
#include "ui/terminal/terminal_palette.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QMargins>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

namespace mirun::ui {

class TerminalView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Called with the visible rows (both inclusive, clamped to the shown buffer) on every paint.
    using ForegroundSource = std::function<RowColors(Row firstRow, Row lastRow)>;
    // Returns true when it handled the key; the view then does nothing more with it.
    using KeyHandler = std::function<bool(QKeyEvent* event)>;
    using KeyInput = std::function<void(TerminalKey key, KeyModifiers modifiers)>;
    using TextInput = std::function<void(const QString& text)>;

    static constexpr int frameInterval = 16; // ms between frames at most once per refresh
    static constexpr qreal lineHeightFactor = 1.34;
    static constexpr QMargins defaultPadding{20, 20, 14, 12};
    // The smallest grid the remote side is ever told about: a sliver of a window would otherwise
    // make a terminal of a column or two, where full-screen programs and re-wrapping go wrong.
    static constexpr int minimumColumns = 10;
    static constexpr int minimumRows = 3;

    explicit TerminalView(QWidget* parent = nullptr);
    ~TerminalView() override;

    // Neither is owned; both must outlive the view or be replaced first.
    void setTerminal(Terminal* terminal, TerminalController* controller);
    Terminal* terminal() const { return m_terminal; }
    // True between a change of the terminal and the frame that shows it.
    bool framePending() const { return m_framePending; }
    TerminalController* controller() const { return m_controller; }

    void setTerminalPalette(const TerminalPalette& palette);
    void setTerminalFont(const QFont& font);
    void setFontSize(qreal size);
    qreal fontSize() const { return m_fontSize; }
    void setPadding(const QMargins& padding);
    QMargins padding() const { return m_padding; }
    void setForegroundSource(ForegroundSource source);
    // While read-only, keys and text do not reach the input callbacks; selecting, copying and
    // scrolling still work.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    void setKeyInput(KeyInput input) { m_keyInput = std::move(input); }
    void setTextInput(TextInput input) { m_textInput = std::move(input); }

    qreal cellWidth() const { return m_painter.cellWidth(); }
    int lineHeight() const { return m_painter.lineHeight(); }
    // The cells that fit into a viewport of `size` inside the padding, never fewer than
    // minimumColumns x minimumRows (a smaller viewport shows part of them).
    QSize gridSizeFor(const QSize& size) const;
    // Room for the minimum grid inside the padding.
    QSize minimumSizeHint() const override;

    // Vertical scrolling in pixels; 0 shows the oldest line at the top.
    int scrollOffset() const;
    int maximumScrollOffset() const;
    void setScrollOffset(int offset);
    void scrollToBottom();
    bool atBottom() const;

    // The selection, through the controller.
    void selectAll();
    bool hasSelection() const;
    QString selectedText() const;
    // Puts the selected text on the clipboard; false when nothing is selected.
    bool copySelection();

    // The cell under a point of the viewport; the column is a cell boundary (rounded to the
    // nearest edge), the row is clamped to the buffer.
    std::pair<Row, Column> boundaryAt(const QPoint& point) const;
    // Where a cell is drawn, in viewport coordinates.
    QRectF cellRect(Row row, Column column) const;

signals:
    // After every change of the scroll offset, by the user or by following output.
    void scrolled(int offset);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QPointer<Terminal> m_terminal;
    QPointer<TerminalController> m_controller;
    TerminalPainter m_painter;
    std::optional<QFont> m_baseFont;
    qreal m_fontSize = 14;
    QMargins m_padding = defaultPadding;
    ForegroundSource m_foregroundSource;
    KeyHandler m_keyHandler;
    KeyInput m_keyInput;
    TextInput m_textInput;
    bool m_readOnly = false;
    QString m_preedit;

    // Frame pacing.
    QTimer m_frameTimer;
    QElapsedTimer m_sinceFrame;
    bool m_framePending = false;

    // Scroll following: the view stays at the bottom while it was there, and otherwise keeps
    // the same lines in view while the scrollback drops its oldest lines.
    bool m_follow = true;
    const void* m_shownBuffer = nullptr;
    qint64 m_droppedLines = 0;
    bool m_adjustingScroll = false;

    // Drag selection.
    std::optional<std::pair<Row, Column>> m_dragStart;

    QList<QMetaObject::Connection> m_connections;

    void scheduleFrame();
    void frame();
    void syncScrollRange();
    void updateGridSize();
    void applyFont();
    int visibleRowCapacity() const;
    Row rowAtY(qreal y) const;
    void dragTo(const QPoint& point);
};

} // namespace mirun::ui
