#include "RunProgress.h"

#include <algorithm>
#include <cmath>

namespace vellomar {

RunProgress::RunProgress(const std::vector<std::optional<double>>& lengths) : m_files(lengths.size()) {
    double known = 0;
    int knownCount = 0;
    for (const std::optional<double>& length : lengths) {
        if (length && *length > 0) {
            known += *length;
            ++knownCount;
        }
    }
    const double average = knownCount > 0 ? known / knownCount : 1.0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const std::optional<double>& length = lengths[i];
        m_files[i].Weight = length && *length > 0 ? *length : average;
        m_total += m_files[i].Weight;
    }
}

void RunProgress::Advance(std::size_t file, double share) {
    File& f = m_files.at(file);
    share = std::clamp(share, 0.0, 1.0);
    if (f.Through || share <= f.Share)
        return;
    const double gained = (share - f.Share) * f.Weight;
    f.Share = share;
    m_encoded += gained;
    if (f.Work)
        m_done += gained;
    else // it is being encoded after all
        SetWork(file, true);
}

void RunProgress::SetWork(std::size_t file, bool work) {
    File& f = m_files.at(file);
    if (f.Through || f.Work == work)
        return;
    f.Work = work;
    const double sign = work ? 1.0 : -1.0;
    m_total += sign * f.Weight;
    m_done += sign * f.Share * f.Weight;
    m_total = std::max(0.0, m_total);
    m_done = std::clamp(m_done, 0.0, m_total);
}

void RunProgress::GoneThrough(std::size_t file, bool encoded) {
    File& f = m_files.at(file);
    if (f.Through)
        return;
    const double rest = (1.0 - f.Share) * f.Weight;
    if (f.Work)
        m_done += rest;
    if (encoded)
        m_encoded += rest;
    f.Share = 1.0;
    f.Through = true;
    ++m_through;
}

void RunProgress::Stop() {
    m_stopped = true;
}

// A file found to be no work shrinks the total, which moves the fraction
// forward; one found to be work after all would move it back, so the
// fraction told waits at its highest until the work catches up.
double RunProgress::Fraction() const {
    // A run of nothing but files that were no work is whole once it has gone through them.
    const double now = m_total > 0                                    ? std::clamp(m_done / m_total, 0.0, 1.0)
                       : m_through == m_files.size() && m_through > 0 ? 1.0
                                                                      : 0.0;
    m_highest = std::max(m_highest, now);
    return m_highest;
}

std::optional<double> RunProgress::SecondsLeft(double encodingSeconds) {
    const double wallSeconds = encodingSeconds;
    if (m_stopped || wallSeconds < kSettleSeconds || m_encoded <= 0)
        return std::nullopt;
    const double estimate = std::max(0.0, m_total - m_done) * wallSeconds / m_encoded;
    if (!m_toldLeft) {
        m_toldLeft = estimate;
        m_toldAt = wallSeconds;
        return m_toldLeft;
    }
    // The last told time, counted down since, moves toward the new estimate
    // by as much as the time passed allows.
    const double passed = std::max(0.0, wallSeconds - m_toldAt);
    const double counted = std::max(0.0, *m_toldLeft - passed);
    const double follow = 1.0 - std::exp(-passed / kSteadySeconds);
    m_toldLeft = counted + (estimate - counted) * follow;
    m_toldAt = wallSeconds;
    return m_toldLeft;
}

} // namespace vellomar
