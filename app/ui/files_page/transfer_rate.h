#pragma once

// The recent speed of a running transfer, for the transfer row. It averages over the last few
// seconds so the rate follows a change of speed without jumping with every chunk, and says
// nothing until half a second has passed. Times come from the caller (milliseconds on any
// steady clock), which keeps it testable.

#include <QtGlobal>

#include <deque>
#include <optional>

namespace mirun::ui {

class TransferRate {
public:
    static constexpr qint64 windowMs = 3000;
    static constexpr qint64 firstRateMs = 500;

    // Forgets every sample: a new transfer or a restart of the count.
    void reset();
    void sample(qint64 nowMs, qint64 done);
    std::optional<double> bytesPerSecond() const;

private:
    struct Sample {
        qint64 atMs;
        qint64 done;
    };
    std::deque<Sample> m_samples;
};

} // namespace mirun::ui
