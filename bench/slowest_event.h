#pragma once

// An application that notes the slowest single event its own thread delivered (its type and its
// receiver's class), in thread CPU time, so that a stall figure can name its cause: one slow
// handler, or many cheap events delivered in one pass.

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>

#include <ctime>

template <typename Application> class TimedApplicationOf : public Application {
public:
    using Application::Application;

    static TimedApplicationOf& instance()
    {
        return *static_cast<TimedApplicationOf*>(QCoreApplication::instance());
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Qt 6 also calls this for objects of other threads (the I/O workers); only the UI
        // thread's events count, and only the outermost one of nested deliveries.
        if (QThread::currentThread() != this->thread() || m_depth > 0)
            return Application::notify(receiver, event);
        // Noted before delivery: the receiver may be gone after it (deferred deletes). A timer
        // is named with its owner, as most of them are plain QTimers.
        QByteArray className = receiver->metaObject()->className();
        if (const QObject* owner = receiver->parent())
            className += QByteArray(" of ") + owner->metaObject()->className();
        const int type = int(event->type());
        const double before = cpuMs();
        ++m_depth;
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{m_depth};
        const bool result = Application::notify(receiver, event);
        const double spent = cpuMs() - before;
        if (spent > m_slowestMs) {
            m_slowestMs = spent;
            m_slowestType = type;
            m_slowestReceiver = className;
        }
        return result;
    }

    void reset()
    {
        m_slowestMs = 0;
        m_slowestType = 0;
        m_slowestReceiver.clear();
    }
    double slowestMs() const { return m_slowestMs; }
    int slowestType() const { return m_slowestType; }
    QByteArray slowestReceiver() const { return m_slowestReceiver; }

private:
    static double cpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    int m_depth = 0;
    double m_slowestMs = 0;
    int m_slowestType = 0;
    QByteArray m_slowestReceiver;
};
