#pragma once

// Measures how long the UI thread's event loop goes without running: a 1 ms timer notes the gap
// between its ticks, and the longest gap is the longest stall a user would feel. On a loaded
// machine a gap may be the scheduler's doing rather than ours, so the meter also notes the most
// CPU time the thread itself spent inside one gap, and for the longest gap what it was made of:
// the thread's own CPU time, its time waiting for a processor while runnable (Linux schedstat),
// and the CPU time the process's other threads (the connections' I/O threads) used meanwhile.

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

class StallMeter {
public:
    // What the longest gap was made of, in milliseconds.
    struct Gap {
        double wallMs = 0;
        double cpuMs = 0;       // this thread running
        double waitingMs = -1;  // this thread runnable but not running (-1: not known here)
        double othersCpuMs = 0; // the process's other threads running
    };

    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double wall = m_clock.nsecsElapsed() / 1e6;
            const double cpu = threadCpuMs();
            const double process = processCpuMs();
            const double waiting = runQueueMs();
            m_longestBusyMs = std::max(m_longestBusyMs, cpu - m_cpuMs);
            if (wall > m_longest.wallMs) {
                m_longest.wallMs = wall;
                m_longest.cpuMs = cpu - m_cpuMs;
                m_longest.waitingMs = waiting >= 0 && m_waitingMs >= 0 ? waiting - m_waitingMs : -1;
                m_longest.othersCpuMs = (process - m_processMs) - (cpu - m_cpuMs);
            }
            m_cpuMs = cpu;
            m_processMs = process;
            m_waitingMs = waiting;
            m_clock.restart();
        });
    }

    void start()
    {
        m_longest = Gap{};
        m_longestBusyMs = 0;
        m_cpuMs = threadCpuMs();
        m_processMs = processCpuMs();
        m_waitingMs = runQueueMs();
        m_clock.start();
        m_timer.start();
    }
    // The longest gap between two turns of the event loop since start(), in milliseconds.
    double stop()
    {
        m_timer.stop();
        return std::max(m_longest.wallMs, m_clock.nsecsElapsed() / 1e6);
    }

    // The most CPU time the thread spent between two turns of its event loop, in milliseconds.
    double longestBusyMs() const { return m_longestBusyMs; }
    // The longest gap between two ticks and what it was made of.
    const Gap& longestGap() const { return m_longest; }

private:
    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    static double processCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    // The time this thread has spent runnable but waiting for a processor, or -1 where the
    // system does not tell.
    static double runQueueMs()
    {
        FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
        if (!file)
            return -1;
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        const int read = std::fscanf(file, "%llu %llu", &running, &waiting);
        std::fclose(file);
        return read == 2 ? double(waiting) / 1e6 : -1;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    Gap m_longest;
    double m_longestBusyMs = 0;
    double m_cpuMs = 0;
    double m_processMs = 0;
    double m_waitingMs = -1;
};
