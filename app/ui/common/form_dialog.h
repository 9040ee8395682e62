#pragma once

#include "ui/common/modal_route.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCheckBox;
class QLabel;

namespace mirun::ui {

class TextField;

// One text field of a form.
// Every member has its own initializer, so a spec can name only the members it sets.
struct FieldSpec {
    QString label{};
    QString value{};
    bool obscure = false;
    bool optional = false;
    std::optional<QString> hint{};
};

// A submitted form: the texts in the order of the specs, exactly as typed, and the state of
// the optional check box (false when there is none).
struct Answers {
    QStringList values;
    bool checked = false;
};

struct FormOptions {
    QString action = QStringLiteral("Save");
    std::optional<QString> checkLabel{};
    std::optional<QString> note{};
    // One line under the note in the error colour: what went wrong the last time.
    std::optional<QString> alert{};
};

// The dialog behind `fields`.
class FormDialog : public ModalRoute {
    Q_OBJECT

public:
    static inline const QString emptyFieldError = QStringLiteral("Enter a value");

    FormDialog(const QString& title, const QList<FieldSpec>& specs, const FormOptions& options);

    QList<TextField*> fieldWidgets() const { return m_fields; }
    QCheckBox* checkBox() const { return m_check; }
    QLabel* alertLabel() const { return m_alert; }
    QPushButton* actionButton() const { return m_action; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Validates every field; closes with the answers when all are valid.
    void submit();

protected:
    QWidget* initialFocus() const override;

private:
    void advanceFrom(int index);

    QList<FieldSpec> m_specs;
    QList<TextField*> m_fields;
    QCheckBox* m_check = nullptr;
    QLabel* m_alert = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_action;
};

// Asks for the texts of `specs` in a modal dialog. Gives none when the dialog was cancelled
// or dismissed (Escape, a click outside, or its screen going away).
QCoro::Task<std::optional<Answers>> fields(QWidget* position, QString title, QList<FieldSpec> specs,
                                           FormOptions options = {});

} // namespace mirun::ui
