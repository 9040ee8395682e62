#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

namespace mirun {

// The desktop's password dialog for OS user verification on Linux. It is a window of its own,
// like the system dialogs it stands in for, so it shows above the app lock.
class PasswordPromptDialog : public QDialog {
    Q_OBJECT

public:
    // `alert`, when not empty, says in the error colour why the dialog asks again.
    PasswordPromptDialog(const QString& reason, const QString& prompt, bool echo,
                         const QString& alert = {}, QWidget* parent = nullptr);

    QLineEdit* input() const { return m_input; }
    // The alert line; null when the dialog asks for the first time.
    QLabel* alertLabel() const { return m_alert; }

    // Shows the dialog and gives the typed text, or none when cancelled or closed.
    static QCoro::Task<std::optional<QString>> ask(QString reason, QString prompt, bool echo,
                                                   QString alert = {});

private:
    QLineEdit* m_input;
    QLabel* m_alert = nullptr;
};

} // namespace mirun
