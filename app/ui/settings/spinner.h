#pragma once

#include <QTimer>
#include <QWidget>

namespace mirun::ui {

// An indefinite circular progress indicator in the accent colour; it turns only while shown.
class Spinner : public QWidget {
    Q_OBJECT

public:
    explicit Spinner(int diameter = 36, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    int m_angle = 0;
    QTimer m_timer;
};

} // namespace mirun::ui
