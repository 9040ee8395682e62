#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace mirun::ui {

// What the app lock shows over everything: the brand, the lock message when there is one and
// the "Unlock Mirun" button.
class LockScreen : public QWidget {
    Q_OBJECT

public:
    static inline const QString unlockLabel = QStringLiteral("Unlock Mirun");

    explicit LockScreen(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    void setBusy(bool busy);
    QPushButton* unlockButton() const { return m_unlock; }

signals:
    void unlockRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_message;
    QPushButton* m_unlock;
};

} // namespace mirun::ui
