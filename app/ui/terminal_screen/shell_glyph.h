#pragma once

// The small prompt symbol before each tab's name and on the new-shell action: a ">" and an
// underscore, drawn as strokes in a 20 by 19 box rather than taken from the icon font.

#include <QColor>
#include <QIcon>
#include <QWidget>

class QPainter;

namespace mirun::ui {

class ShellGlyph : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize boxSize{20, 19};
    // The colour used when the surroundings set none.
    static constexpr QRgb defaultColour = 0xFFF2F1EE;

    explicit ShellGlyph(QColor colour = QColor::fromRgba(defaultColour), QWidget* parent = nullptr);

    QColor colour() const { return m_colour; }
    // Repaints only when the colour actually changes.
    void setColour(const QColor& colour);

    QSize sizeHint() const override { return boxSize; }

    // Draws the glyph with its box's top-left corner at `origin`, scaled by `scale`.
    static void paint(QPainter& painter, QPointF origin, const QColor& colour, qreal scale = 1);
    // The glyph as an icon (for buttons that take one), dimmed when disabled.
    static QIcon icon(QColor colour = QColor::fromRgba(defaultColour));

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

} // namespace mirun::ui
