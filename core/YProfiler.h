#pragma once
// The frame profiler: how long chosen engine sections take, in processor
// cycles, and how often they run.
//
// A section is opened inline by the caller (Begin) and closed with End,
// which adds its duration to the cycle counter of its index and counts the
// call. Once per race frame Sample() copies the counters into a history
// ring covering the last second of frames. The counters are cumulative for
// the whole run; a rate is the difference of two history rows divided by
// the window. Nothing displays or writes the data; it is there for
// inspection.
//
// Global() is the process-wide profiler the engine's sections use; its state
// is all in one object, so tests run their own instance and pass clock
// readings in. Main thread only; nothing is locked.

#include <cstdint>

#include "platform/PlatTime.h"

/// A timed section, kept by the caller between Begin and End.
struct YProfSection {
    uint32_t start = 0;  ///< low 32 bits of the time stamp; the duration after End
    int32_t index = 0;   ///< counter index, 0..YProfiler::kCounters-1
};

class YProfiler {
public:
    static constexpr int kCounters = 70;
    static constexpr int kHistoryRows = 500;
    static constexpr long kWindowMs = 1000;  ///< history rows kept this long

    /// All zero; Reset() gives the starting state.
    YProfiler() = default;
    YProfiler(const YProfiler&) = delete;
    YProfiler& operator=(const YProfiler&) = delete;

    /// The process-wide profiler.
    static YProfiler& Global();

    /// Low 32 bits of the processor's time-stamp counter.
    static uint32_t Stamp() { return static_cast<uint32_t>(plat::ReadTimeStamp()); }

    /// Opens a section of the given counter index.
    static YProfSection Begin(int32_t index) { return YProfSection{Stamp(), index}; }

    /// Clears counters, snapshot, history and sample times: oldest row 0,
    /// newest row 1, window 1 s; row 0's sample time is nowMs. Run once at
    /// program start.
    void Reset(long nowMs);
    void Reset() { Reset(plat::ClockMs()); }

    /// Closes a section at time stamp nowStamp: the duration (32-bit
    /// arithmetic, so a wrapped counter still gives the short duration) goes
    /// back into section.start and, as a signed 32-bit value, onto the cycle
    /// counter. An index out of range is ignored.
    void End(YProfSection& section, uint32_t nowStamp)
    {
        uint32_t duration = nowStamp - section.start;
        section.start = duration;
        if (static_cast<uint32_t>(section.index) >= static_cast<uint32_t>(kCounters))
            return;
        m_cycles[section.index] += static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(duration)));
        m_calls[section.index] += 1;
    }
    void End(YProfSection& section) { End(section, Stamp()); }

    /// Copies both counter arrays into the snapshot.
    void Snapshot();

    /// Advances the history by one row sampled at nowMs (the runtime's
    /// processor-time clock) and drops rows older than one second.
    void Sample(long nowMs);
    void Sample() { Sample(plat::ClockMs()); }

    uint64_t Cycles(int index) const { return m_cycles[index]; }
    uint64_t Calls(int index) const { return m_calls[index]; }
    uint64_t SnapshotCycles(int index) const { return m_snapCycles[index]; }
    uint64_t SnapshotCalls(int index) const { return m_snapCalls[index]; }
    uint64_t HistoryCycles(int row, int index) const { return m_histCycles[row][index]; }
    uint64_t HistoryCalls(int row, int index) const { return m_histCalls[row][index]; }
    long SampleTime(int row) const { return m_sampleTimes[row]; }
    int NewestRow() const { return m_newest; }
    int OldestRow() const { return m_oldest; }
    /// Seconds between the oldest and the newest row, and its inverse.
    float Window() const { return m_window; }
    float InverseWindow() const { return m_invWindow; }

private:
    uint64_t m_cycles[kCounters] = {};
    uint64_t m_calls[kCounters] = {};
    uint64_t m_snapCycles[kCounters] = {};
    uint64_t m_snapCalls[kCounters] = {};
    uint64_t m_histCalls[kHistoryRows][kCounters] = {};
    uint64_t m_histCycles[kHistoryRows][kCounters] = {};
    long m_sampleTimes[kHistoryRows] = {};  ///< ms since process start
    int m_newest = 0;
    int m_oldest = 0;
    float m_window = 0.0f;
    float m_invWindow = 0.0f;
};
