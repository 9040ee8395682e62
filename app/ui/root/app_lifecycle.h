#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace mirun::ui {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// Turns the main window's state into the application's lifecycle state: a minimised or hidden
// window is `hidden`; otherwise an active application is `resumed`, an inactive one
// `inactive` and a suspended one `paused`. Follows `widget` into whatever window it is put in.
class AppLifecycle : public QObject {
    Q_OBJECT

public:
    explicit AppLifecycle(QWidget* widget);

    AppLifecycleState state() const { return m_state; }

    static AppLifecycleState stateFor(bool minimised, bool visible,
                                      Qt::ApplicationState application);

signals:
    void stateChanged(AppLifecycleState state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void reevaluate();

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_window;
    AppLifecycleState m_state;
};

} // namespace mirun::ui
