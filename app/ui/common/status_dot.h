#pragma once

#include <QColor>
#include <QWidget>

namespace mirun::ui {

// A round light in one colour that fills the widget; the owner sizes it.
class StatusDot : public QWidget {
    Q_OBJECT

public:
    explicit StatusDot(QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

} // namespace mirun::ui
