#pragma once

// When a log gets its next progress line: one interval after encoding
// began, then one interval after the last line, and only while an encoder
// runs. The interval is never under a second, so a log never gets more than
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

    // Whether a line is due now; `encoding`: an encoder runs. A line that
    // is due begins the next interval.
    bool Due(bool encoding, Clock::time_point now) {
        if (!m_since) {
            if (encoding)
                m_since = now;
            return false;
        }
        if (!encoding || now - *m_since < m_interval)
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
