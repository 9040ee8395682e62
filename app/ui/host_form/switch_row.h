#pragma once

#include <QAbstractButton>

namespace mirun::ui {

// A settings row with a title, an optional subtitle and an on/off switch at its end. The
// whole row toggles on a click, and Space toggles it from the keyboard.
class SwitchRow : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchRow(const QString& title, const QString& subtitle = {},
                       QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_subtitle;
};

} // namespace mirun::ui
