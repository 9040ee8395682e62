#pragma once

#include "ui/common/modal_route.h"

#include <QCoro/QCoroTask>

namespace mirun::ui {

// The dialog behind `confirm`.
class ConfirmDialog : public ModalRoute {
    Q_OBJECT

public:
    ConfirmDialog(const QString& title, const QString& content, const QString& action);
    // With a body of its own (taking ownership), for questions that show more than one text.
    ConfirmDialog(const QString& title, QWidget* content, const QString& action);

    QPushButton* actionButton() const { return m_action; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    QWidget* initialFocus() const override;

private:
    void addButtons(const QString& action);

    QPushButton* m_cancel;
    QPushButton* m_action;
};

// Asks a yes/no question whose "yes" button is labelled with the action. True only when that
// button was pressed; "Cancel", Escape, a click outside or the screen going away give false.
QCoro::Task<bool> confirm(QWidget* position, QString title, QString content, QString action);
// The same question with a body of its own (taken over by the dialog; deleted when there is no
// host to show it on).
QCoro::Task<bool> confirm(QWidget* position, QString title, QWidget* content, QString action);

} // namespace mirun::ui
