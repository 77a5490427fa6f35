#pragma once

// When a log gets its next progress line: one interval after the run's
// work began, then one interval after the last line, and only while files
// are under way. The interval is never under a second, so a log never gets more than
// a line a second.

#include <algorithm>
#include <chrono>
#include <optional>

namespace vellomar::cli {

class ProgressPace {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kShortest{1000};

    explicit ProgressPace(std::chrono::milliseconds interval) : m_interval(std::max(interval, kShortest)) {}

    // Whether a line is due now; `working`: files are under way. A line
    // that is due begins the next interval.
    bool Due(bool working, Clock::time_point now) {
        if (!m_since) {
            if (working)
                m_since = now;
            return false;
        }
        if (!working || now - *m_since < m_interval)
            return false;
        m_since = now;
        return true;
    }

    std::chrono::milliseconds Interval() const { return m_interval; }

private:
    std::chrono::milliseconds m_interval;
    std::optional<Clock::time_point> m_since; // the start of the interval under way
};

} // namespace vellomar::cli
