#include "core/ssh/ssh_worker_link.h"

#include "core/ssh/ssh_io_worker.h"

namespace mirun {

bool SshWorkerLink::post(std::function<void(SshIoWorker&)> function)
{
    std::lock_guard lock(mutex);
    if (!worker)
        return false;
    SshIoWorker* target = worker;
    QMetaObject::invokeMethod(
        target, [target, function = std::move(function)] { function(*target); },
        Qt::QueuedConnection);
    return true;
}

void SshWorkerLink::delivered(qint64 bytes)
{
    const qint64 left = undelivered.fetch_sub(bytes) - bytes;
    if (left <= maxUndelivered && readingPaused.exchange(false))
        post([](SshIoWorker& worker) { worker.pump(); });
}

} // namespace mirun
