/*
 * Reduces audio to one mean square per short hop, then compares two such envelopes to tell how
 * much of a copy departs in level from its original. SetRate has to come before the samples, which
 * the Add methods pass to Take one by one, and Finish closes the last hop before the envelopes are
 * compared. MatchEnvelopes groups hops into blocks in decibels and keeps the best of several time
 * shifts tried by MatchAt.
 */
#include "LoudnessEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vellomar {
namespace {

constexpr int kHopsPerBlock = 4;
// Below this a block counts as silent: quieter than a 16-bit recording's
// dither, far below anything an encoder's quantisation adds to real sound.
constexpr double kFloorDb = -70.0;

// The tiny addend keeps log10 away from zero: a mean square of 0 gives -200 dB, which is then
// raised to the floor.
double LevelDb(double meanSquare) {
    return std::max(kFloorDb, 10.0 * std::log10(meanSquare + 1e-20));
}

std::vector<double> BlockLevels(const std::vector<float>& hops, int offset, std::size_t blocks) {
    std::vector<double> levels(blocks, kFloorDb);
    for (std::size_t b = 0; b < blocks; ++b) {
        double sum = 0.0;
        int count = 0;
        for (int h = 0; h < kHopsPerBlock; ++h) {
            // The offset shifts by hops, finer than a block: with offset 3, block 0 averages hops
            // 3 to 6. With -2 it has only hops 0 and 1, and the sum is divided by those two.
            const std::int64_t at = static_cast<std::int64_t>(b) * kHopsPerBlock + h + offset;
            if (at >= 0 && at < static_cast<std::int64_t>(hops.size())) {
                sum += hops[static_cast<std::size_t>(at)];
                ++count;
            }
        }
        levels[b] = LevelDb(count > 0 ? sum / count : 0.0);
    }
    return levels;
}

EnvelopeMatch MatchAt(const std::vector<double>& original, const std::vector<float>& copyHops, int offset,
                      double missDb) {
    EnvelopeMatch match;
    match.OffsetHops = offset;
    // Only blocks the copy reaches: a copy cut short is the length rule's to find.
    std::size_t blocks = original.size();
    const std::int64_t copyBlocks = (static_cast<std::int64_t>(copyHops.size()) - offset) / kHopsPerBlock;
    blocks = std::min(blocks, static_cast<std::size_t>(std::max<std::int64_t>(copyBlocks, 0)));
    const std::vector<double> copy = BlockLevels(copyHops, offset, blocks);
    std::vector<double> differences;
    // Near the floor the clamp falsifies the difference: -68 dB against a true -74 would read as
    // -2, not -6.
    for (std::size_t b = 0; b < blocks; ++b)
        if (original[b] > kFloorDb + 10.0)
            differences.push_back(copy[b] - original[b]);
    if (!differences.empty()) {
        auto middle = differences.begin() + static_cast<std::ptrdiff_t>(differences.size() / 2);
        // The median, unlike a mean, is hardly moved by a few damaged blocks, so those still stand
        // out against the gain.
        std::nth_element(differences.begin(), middle, differences.end());
        match.GainDb = *middle;
    }
    // A block is compared with its original and the blocks either side: an
    // encoder smears a sudden start or end over a few milliseconds (pre-echo),
    // which may cross a block's edge.
    int active = 0;
    int missed = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t first = b > 0 ? b - 1 : 0;
        const std::size_t last = std::min(b + 1, original.size() - 1);
        const auto [lowest, highest] =
            std::minmax_element(original.begin() + static_cast<std::ptrdiff_t>(first),
                                original.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        if (*highest <= kFloorDb && copy[b] <= kFloorDb)
            continue;
        ++active;
        // With neighbours from -20 to -12 dB, a gain of -1 and missDb 6, the copy may lie between
        // -27 and -7. The floor is applied before the margin, because the copy's levels are
        // clamped there too.
        const double quietest = std::max(kFloorDb, *lowest + match.GainDb) - missDb;
        const double loudest = std::max(kFloorDb, *highest + match.GainDb) + missDb;
        if (copy[b] < quietest || copy[b] > loudest)
            ++missed;
    }
    match.Blocks = static_cast<int>(blocks);
    match.MismatchShare = active > 0 ? static_cast<double>(missed) / active : 0.0;
    return match;
}

} // namespace

// A hop begun at the old rate is closed first, so no hop mixes two rates.
void LoudnessEnvelope::SetRate(int sampleRate) {
    if (m_inHop > 0)
        Finish();
    m_rate = sampleRate;
    m_hopInStretch = 0;
    m_hopLength = sampleRate > 0 ? sampleRate / kHopsPerSecond : 0;
}

void LoudnessEnvelope::Take(double square) {
    m_sum += square;
    if (++m_inHop < m_hopLength)
        return;
    m_hops.push_back(static_cast<float>(m_sum / static_cast<double>(m_inHop)));
    m_sum = 0.0;
    m_inHop = 0;
    ++m_hopInStretch;
    // The difference of two rounded-down hop boundaries spreads the remainder, so hops do not
    // drift from real time. With 100 hops a second, 11025 Hz would give 110, 110, 110, 111.
    m_hopLength = (m_hopInStretch + 1) * m_rate / kHopsPerSecond - m_hopInStretch * m_rate / kHopsPerSecond;
}

void LoudnessEnvelope::AddFloat(const float* samples, std::size_t frames, int channels) {
    if (m_hopLength <= 0 || channels < 1)
        return;
    for (std::size_t f = 0; f < frames; ++f) {
        double mono = 0.0;
        for (int c = 0; c < channels; ++c)
            mono += samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        // Channels are averaged before squaring, as in a mono mix, so opposite signals cancel.
        mono /= channels;
        Take(mono * mono);
    }
}

void LoudnessEnvelope::AddMono16(const std::int16_t* samples, std::size_t count) {
    if (m_hopLength <= 0)
        return;
    for (std::size_t i = 0; i < count; ++i) {
        const double value = samples[i] / 32768.0;
        Take(value * value);
    }
}

// A partial hop is averaged over the samples it has; a second call adds nothing.
void LoudnessEnvelope::Finish() {
    if (m_inHop > 0)
        m_hops.push_back(static_cast<float>(m_sum / static_cast<double>(m_inHop)));
    m_sum = 0.0;
    m_inHop = 0;
}

EnvelopeMatch MatchEnvelopes(const LoudnessEnvelope& original, const LoudnessEnvelope& copy,
                             int longestDelayHops, double missedBlockDb) {
    const std::size_t blocks = original.Hops().size() / kHopsPerBlock;
    const std::vector<double> originalLevels = BlockLevels(original.Hops(), 0, blocks);
    EnvelopeMatch best;
    // Above the highest possible share of 1, so the first shift tried replaces it; on a tie the
    // smaller offset stays.
    best.MismatchShare = 2.0;
    for (int offset = -2; offset <= longestDelayHops; ++offset) {
        const EnvelopeMatch match = MatchAt(originalLevels, copy.Hops(), offset, missedBlockDb);
        if (match.MismatchShare < best.MismatchShare)
            best = match;
    }
    return best;
}

} // namespace vellomar
