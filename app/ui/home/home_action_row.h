#pragma once

#include "ui/home/home_layout.h"

#include <QWidget>

class QPushButton;

namespace mirun::ui {

// The Hosts tab's "Quick Connect" and "Add Server" buttons, side by side or stacked as
// ActionRowLayout decides for the row's width and the text scale.
class HomeActionRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int buttonHeight = 48;

    explicit HomeActionRow(QWidget* parent = nullptr);

    QPushButton* quickConnectButton() const { return m_quick; }
    QPushButton* addServerButton() const { return m_add; }
    void setWide(bool wide);
    void setTextScale(qreal scale);
    ActionRowLayout arrangement() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPushButton* m_quick;
    QPushButton* m_add;
    bool m_wide = false;
    qreal m_textScale = 1.0;
};

} // namespace mirun::ui
