#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace mirun::ui {

// A filled text input with its label floating above it and an error line under it.
class TextField : public QWidget {
    Q_OBJECT

public:
    explicit TextField(const QString& label, QWidget* parent = nullptr);

    QLineEdit* input() const { return m_input; }
    QString label() const;
    QString text() const;
    void setText(const QString& text);
    void setHint(const QString& hint);
    void setObscured(bool obscured);

    // Shows `error` under the input (and marks the input), or clears it when empty.
    void setError(const QString& error);
    QString error() const;
    // Lets a long error wrap onto at most `lines` lines instead of widening the field.
    void setErrorLines(int lines);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateLabelColour();

    QLabel* m_label;
    QLineEdit* m_input;
    QLabel* m_error;
};

} // namespace mirun::ui
