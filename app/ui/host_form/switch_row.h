#pragma once

#include <QAbstractButton>

namespace mirun::ui {

// A settings row with a title, an optional subtitle and an on/off switch at its end. The
// whole row toggles on a click, and Space toggles it from the keyboard. A subtitle too long for
// the row wraps onto more lines rather than being cut.
class SwitchRow : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchRow(const QString& title, const QString& subtitle = {},
                       QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The height of the wrapped subtitle in a row `width` wide.
    int subtitleHeight(int width) const;

    QString m_title;
    QString m_subtitle;
};

} // namespace mirun::ui
