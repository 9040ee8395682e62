/*
 * Derives one lifecycle state from the window that holds a widget and from Qt's application state.
 * An event filter on the widget notices a new parent, one on its window notices show, hide and
 * minimise, and a signal reports application changes. These paths meet in reevaluate, which emits
 * only when the state differs.
 */
#include "ui/root/app_lifecycle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace mirun::ui {

AppLifecycle::AppLifecycle(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
    widget->installEventFilter(this);
    watchWindow();
    // Set directly rather than through reevaluate, so construction emits no signal.
    m_state = stateFor(m_window && m_window->isMinimized(), m_window && m_window->isVisible(),
                       QGuiApplication::applicationState());
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::reevaluate);
}

AppLifecycleState AppLifecycle::stateFor(bool minimised, bool visible,
                                         Qt::ApplicationState application)
{
    // The window is judged before the application: a minimised window is hidden even while the
    // application is active.
    if (minimised || !visible)
        return AppLifecycleState::hidden;
    switch (application) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    return AppLifecycleState::inactive;
}

bool AppLifecycle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::ParentChange) {
        // The window must be looked up again first, or reevaluate would read the old one.
        watchWindow();
        reevaluate();
    }
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::Hide:
            reevaluate();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppLifecycle::watchWindow()
{
    QWidget* window = m_widget ? m_widget->window() : nullptr;
    if (window == m_window)
        return;
    // When the widget is its own window, it keeps the filter installed by the constructor;
    // removing that would end the watch for ParentChange.
    if (m_window && m_window != m_widget)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window && m_window != m_widget)
        m_window->installEventFilter(this);
}

void AppLifecycle::reevaluate()
{
    if (!m_window)
        return;
    const AppLifecycleState next = stateFor(m_window->isMinimized(), m_window->isVisible(),
                                            QGuiApplication::applicationState());
    if (next == m_state)
        return;
    m_state = next;
    emit stateChanged(next);
}

} // namespace mirun::ui
