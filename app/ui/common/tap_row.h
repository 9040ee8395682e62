#pragma once

// A list row that is tapped as a whole: a fill while the pointer is over it or pressing it, the
// accent focus ring, and a tap on release inside the row or on Enter, Return or Space. The rows
// of the server list, the snippets and the files page are built on it; what a tap does is
// theirs. `rowMenuButton` is the round "more" button at the end of such a row.

#include <QWidget>

class QMenu;
class QToolButton;

namespace mirun::ui {

class TapRow : public QWidget {
    Q_OBJECT

public:
    explicit TapRow(QWidget* parent = nullptr);

    // The corner radius of the focus ring, to follow the panel the row sits in.
    void setFocusRingRadius(qreal radius);

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    qreal m_focusRingRadius = 4;
    bool m_pressed = false;
};

// The row's menu button: a borderless round button with the "more" icon that opens `menu`.
// `label` is its tooltip and accessible name; none when empty.
QToolButton* rowMenuButton(QMenu* menu, const QString& objectName, const QString& label = {});

} // namespace mirun::ui
