#pragma once

// MIRUN_SSHD_CPUS ("2-5" or "2,3,4"): the processors that stand in for the far side of a
// connection, the server and the network in between (the sshd fixture and the delaying proxy).
// Benchmarks keep them off the processors they measure the client on. Unset or unreadable:
// wherever the test runs.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <sched.h>

namespace mirun::test {

inline bool serverProcessors(cpu_set_t& set)
{
    const QByteArray list = qgetenv("MIRUN_SSHD_CPUS");
    CPU_ZERO(&set);
    for (const QByteArray& part : list.split(',')) {
        const QList<QByteArray> ends = part.trimmed().split('-');
        bool firstOk = false;
        bool lastOk = false;
        const int first = ends.front().toInt(&firstOk);
        const int last = ends.size() == 2 ? ends.back().toInt(&lastOk) : first;
        if (!firstOk || (ends.size() == 2 && !lastOk) || ends.size() > 2 || first < 0 ||
            last < first || last >= CPU_SETSIZE)
            return false;
        for (int cpu = first; cpu <= last; ++cpu)
            CPU_SET(cpu, &set);
    }
    return CPU_COUNT(&set) > 0;
}

} // namespace mirun::test
