#pragma once

// How far a run from the terminal is and how long it will still take: each
// file weighs by its size (a long recording is most of a run, a short one
// little), filled by the encoder's own percentage while it runs. Never goes
// back.

#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

namespace vellomar::cli {

class RunProgress {
public:
    using Clock = std::chrono::steady_clock;

    // weights: one per file of the run, in queue order; a file whose weight
    // is unknown (0) weighs as the average of the others.
    explicit RunProgress(std::vector<std::uint64_t> weights);

    // pass: the file's 1-based position in the run.
    void Started(int pass, Clock::time_point now);
    void Percent(int pass, int percent);
    void Ended(int pass);
    // The first `done` files of the run are bookkept.
    void Booked(int done);

    // 0 to 100, -1 before anything has begun.
    int RunPercent();
    // Seconds left, -1 until a few seconds of encoding tell, and at the end.
    int SecondsLeft(Clock::time_point now);

private:
    double Fraction();

    std::vector<double> m_weights; // shares of the run, adding up to 1
    int m_booked = 0;
    bool m_started = false;
    Clock::time_point m_begin;
    std::map<int, double> m_passes; // fraction done of each pass begun
    double m_shown = 0.0;
    double m_estimate = -1.0;
};

} // namespace vellomar::cli
