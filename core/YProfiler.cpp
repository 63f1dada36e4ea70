#include "core/YProfiler.h"

#include <cstring>

namespace {

// Constant-initialised (all zero), so no start-up order question arises for
// sections timed during static initialisation.
YProfiler g_profiler;

}  // namespace

YProfiler& YProfiler::Global() { return g_profiler; }

void YProfiler::Reset(long nowMs)
{
    std::memset(m_cycles, 0, sizeof m_cycles);
    std::memset(m_calls, 0, sizeof m_calls);
    std::memset(m_snapCycles, 0, sizeof m_snapCycles);
    std::memset(m_snapCalls, 0, sizeof m_snapCalls);
    std::memset(m_histCalls, 0, sizeof m_histCalls);
    std::memset(m_histCycles, 0, sizeof m_histCycles);
    std::memset(m_sampleTimes, 0, sizeof m_sampleTimes);
    m_oldest = 0;
    m_newest = 1;
    m_window = 1.0f;
    m_invWindow = 1.0f;
    m_sampleTimes[0] = nowMs;
}

void YProfiler::Snapshot()
{
    std::memcpy(m_snapCycles, m_cycles, sizeof m_cycles);
    std::memcpy(m_snapCalls, m_calls, sizeof m_calls);
}

void YProfiler::Sample(long nowMs)
{
    const int prev = m_newest;
    m_newest = (prev + 1) % kHistoryRows;
    if (m_newest == m_oldest)
        m_oldest = (m_oldest + 1) % kHistoryRows;

    // The first row no older than the window; never past the previous newest.
    int row = m_oldest;
    while (row != prev && nowMs - m_sampleTimes[row] > kWindowMs)
        row = (row + 1) % kHistoryRows;

    m_sampleTimes[m_newest] = nowMs;
    std::memcpy(m_histCalls[m_newest], m_calls, sizeof m_calls);
    std::memcpy(m_histCycles[m_newest], m_cycles, sizeof m_cycles);

    m_oldest = row;
    // Two samples in the same millisecond give a zero window and an
    // infinite inverse.
    m_window = static_cast<float>(nowMs - m_sampleTimes[row]) * 0.001f;
    m_invWindow = 1.0f / m_window;
}
