#pragma once

// The "Privacy policy" page: a button that opens the online policy in the browser, and the
// privacy statement itself as selectable text.

#include <QCoro/QCoroTask>
#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;

namespace mirun::ui {

class PrivacyPolicy : public QWidget {
    Q_OBJECT

public:
    static inline const QString openText = QStringLiteral("Open online privacy policy");
    static const QUrl& policyUrl();
    static QString openFailedMessage();
    static const QString& statement();

    explicit PrivacyPolicy(QWidget* parent = nullptr);

    QPushButton* openButton() const { return m_open; }
    QLabel* statementLabel() const { return m_statement; }

    QCoro::Task<> openOnline();

private:
    QPushButton* m_open;
    QLabel* m_statement;
};

} // namespace mirun::ui
