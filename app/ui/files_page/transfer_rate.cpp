#include "ui/files_page/transfer_rate.h"

namespace mirun::ui {

void TransferRate::reset()
{
    m_samples.clear();
}

void TransferRate::sample(qint64 nowMs, qint64 done)
{
    // A count that goes back (a new stage of the same transfer) starts the average again.
    if (!m_samples.empty() && (done < m_samples.back().done || nowMs < m_samples.back().atMs))
        m_samples.clear();
    m_samples.push_back({nowMs, done});
    // Keep one sample at or beyond the window's start so the span covers the whole window.
    while (m_samples.size() > 2 && nowMs - m_samples[1].atMs >= windowMs)
        m_samples.pop_front();
}

std::optional<double> TransferRate::bytesPerSecond() const
{
    if (m_samples.size() < 2)
        return std::nullopt;
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    const qint64 span = last.atMs - first.atMs;
    if (span < firstRateMs)
        return std::nullopt;
    return double(last.done - first.done) * 1000.0 / double(span);
}

} // namespace mirun::ui
