#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace mirun::ui {

// Plain text wrapped over at most `maxLines` lines, the last one cut with an ellipsis when the
// text does not fit. QLabel can wrap or elide, not both. The text is never read as markup.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(const QString& text, const QFont& font, QColor colour, int maxLines = 1,
                QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    int maxLines() const { return m_maxLines; }
    void setMaxLines(int lines);
    void setColour(QColor colour);
    void setLineHeight(qreal factor);

    // The lines as drawn at the current width, the last one elided if needed.
    QStringList shownLines() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList layoutLines(int width, bool* elided = nullptr) const;
    int lineHeight() const;
    void forgetMeasures();

    QString m_text;
    QColor m_colour;
    int m_maxLines;
    qreal m_lineHeight = 1.25;
    // What the layouts last asked for, kept until the text, the font or the line rules change.
    mutable int m_lineStep = -1;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredLines = 1;
};

} // namespace mirun::ui
