#pragma once

// The shared switch of one running transfer: the user interface sets `cancelled`, the transfer
// only reads it, at its next check (before each chunk and at fixed points).

#include <QtGlobal>

#include <functional>

namespace mirun {

struct TransferControl {
    bool cancelled = false;
};

// Called with the bytes done and the bytes in total (0 when the total is unknown).
using TransferProgress = std::function<void(qint64 done, qint64 total)>;

} // namespace mirun
