#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class QLineEdit;

namespace mirun {

// The desktop's password dialog for OS user verification on Linux. It is a window of its own,
// like the system dialogs it stands in for, so it shows above the app lock.
class PasswordPromptDialog : public QDialog {
    Q_OBJECT

public:
    PasswordPromptDialog(const QString& reason, const QString& prompt, bool echo,
                         QWidget* parent = nullptr);

    QLineEdit* input() const { return m_input; }

    // Shows the dialog and gives the typed text, or none when cancelled or closed.
    static QCoro::Task<std::optional<QString>> ask(QString reason, QString prompt, bool echo);

private:
    QLineEdit* m_input;
};

} // namespace mirun
