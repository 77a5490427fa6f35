/*
 * Keeps the finished part of a run as a sum of file shares and derives the percentage and the time
 * left from it. Both go through Fraction(), which stores the highest value so far, so asking also
 * changes state. Nothing is locked, so calls must not overlap between threads.
 */
#include "RunProgress.h"

#include <algorithm>
#include <numeric>

namespace vellomar::cli {

namespace {
// Less than this much encoding tells nothing about the pace.
constexpr double kSecondsBeforeEstimate = 3.0;
// Each new estimate moves the shown one by this share, so it does not jump.
constexpr double kSmoothing = 0.2;
} // namespace

RunProgress::RunProgress(std::vector<std::uint64_t> weights) {
    const std::size_t known = static_cast<std::size_t>(
        std::count_if(weights.begin(), weights.end(), [](std::uint64_t weight) { return weight > 0; }));
    const double knownSum = std::accumulate(weights.begin(), weights.end(), 0.0);
    // Weights 300, 0 and 100 give an average of 200 and shares of 1/2, 1/3 and 1/6. If no weight
    // is known, all files count alike.
    const double average = known > 0 ? knownSum / double(known) : 1.0;
    double total = 0.0;
    for (const std::uint64_t weight : weights) {
        m_weights.push_back(weight > 0 ? double(weight) : average);
        total += m_weights.back();
    }
    for (double& weight : m_weights)
        weight /= total;
}

void RunProgress::Started(int pass, Clock::time_point now) {
    if (!m_started) {
        m_started = true;
        m_begin = now;
    }
    m_passes.emplace(pass, 0.0);
}

void RunProgress::Percent(int pass, int percent) {
    double& done = m_passes[pass];
    done = std::max(done, std::clamp(percent, 0, 100) / 100.0);
}

void RunProgress::Ended(int pass) {
    m_passes[pass] = 1.0;
}

void RunProgress::Booked(int done) {
    m_booked = std::clamp(std::max(m_booked, done), 0, static_cast<int>(m_weights.size()));
}

double RunProgress::Fraction() {
    // Bookkept files are done whatever became of them; the others count by their encoders.
    double done = std::accumulate(m_weights.begin(), m_weights.begin() + m_booked, 0.0);
    // Booked passes are already in the sum above; counting them here again would overshoot.
    for (const auto& [pass, fraction] : m_passes)
        if (pass > m_booked && pass <= static_cast<int>(m_weights.size()))
            done += m_weights[static_cast<std::size_t>(pass - 1)] * fraction;
    m_shown = std::clamp(std::max(m_shown, done), 0.0, 1.0);
    return m_shown;
}

int RunProgress::RunPercent() {
    if (!m_started && m_booked == 0)
        return -1;
    return static_cast<int>(Fraction() * 100.0);
}

int RunProgress::SecondsLeft(Clock::time_point now) {
    const double fraction = Fraction();
    if (!m_started || fraction <= 0.0 || fraction >= 1.0)
        return -1;
    const double elapsed = std::chrono::duration<double>(now - m_begin).count();
    if (elapsed < kSecondsBeforeEstimate)
        return -1;
    // A quarter done after 30 s leaves 90 s. If 100 s was the last estimate, it moves to 98.
    const double left = elapsed * (1.0 - fraction) / fraction;
    m_estimate = m_estimate < 0.0 ? left : m_estimate + kSmoothing * (left - m_estimate);
    return static_cast<int>(m_estimate + 0.5);
}

} // namespace vellomar::cli
