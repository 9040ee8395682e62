#pragma once

#include <QComboBox>
#include <QWidget>

class QLabel;

namespace mirun::ui {

// The closed drop-down drawn like the filled text inputs: the chosen item on the field fill,
// an outline that turns into the accent border on focus, and an expand glyph at the end.
class DropDownBox : public QComboBox {
    Q_OBJECT

public:
    explicit DropDownBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A labelled drop-down of choices, each with a value behind its shown text.
class DropDown : public QWidget {
    Q_OBJECT

public:
    explicit DropDown(const QString& label, QWidget* parent = nullptr);

    DropDownBox* box() const { return m_box; }
    QString label() const;

    // Replaces the choices; keeps nothing selected until select() is called.
    void clear();
    void addChoice(const QString& text, const QVariant& value);
    // Selects the first choice holding the value; answers whether there was one.
    bool select(const QVariant& value);
    QVariant value() const;
    QString currentText() const;
    QStringList texts() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateLabelColour();

    QLabel* m_label;
    DropDownBox* m_box;
};

} // namespace mirun::ui
