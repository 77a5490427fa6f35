/*
 * Reduces sound to one mean square per 5 ms hop and measures how well one such series follows
 * another. Samples go from AddFloat or Add16 into Take, which fills the current hop and has
 * CloseHop store it; SetRate must come first, since samples are dropped while no hop length is
 * set, and Finish last, or the tail is missing from Hops. MatchEnvelopes then turns both series
 * into block levels in dB, runs MatchAt at each offset and keeps the one with the smallest share
 * of missed blocks.
 */
#include "LoudnessEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vellomar {
namespace {

// Four hops of 5 ms make a 20 ms block, while alignment is tried in single hops, a quarter of a
// block.
constexpr int kHopsPerBlock = 4;
// Below this a block counts as silent: quieter than a 16-bit recording's
// dither, far below anything an encoder's quantisation adds to real sound.
constexpr double kFloorDb = -70.0;

// The tiny addend keeps log10 away from zero: digital silence comes to -200 dB and is then raised
// to the floor.
double LevelDb(double meanSquare) {
    return std::max(kFloorDb, 10.0 * std::log10(meanSquare + 1e-20));
}

// The level of a block beginning at each hop, from kHopsPerBlock hops before
// the first: blocks at any alignment are then looked up, not measured again.
struct LevelsByHop {
    std::vector<double> Levels;
    // Hop -4 lies at index 0. Blocks wholly outside the sound read as silence, so callers need no
    // bounds check of their own.
    double At(std::int64_t hop) const {
        const std::int64_t index = hop + kHopsPerBlock;
        return index >= 0 && index < static_cast<std::int64_t>(Levels.size())
                   ? Levels[static_cast<std::size_t>(index)]
                   : kFloorDb;
    }
};

LevelsByHop BlockLevelsByHop(const std::vector<float>& hops) {
    LevelsByHop levels;
    const auto count = static_cast<std::int64_t>(hops.size());
    levels.Levels.reserve(hops.size() + kHopsPerBlock);
    for (std::int64_t first = -kHopsPerBlock; first < count; ++first) {
        double sum = 0.0;
        int taken = 0;
        // At either end only the hops that exist are averaged, so a partial block is not made
        // quieter: first = -3 takes hop 0 alone, and first = -4 takes none and gets the floor.
        for (std::int64_t at = std::max<std::int64_t>(first, 0); at < std::min(first + kHopsPerBlock, count);
             ++at) {
            sum += hops[static_cast<std::size_t>(at)];
            ++taken;
        }
        levels.Levels.push_back(LevelDb(taken > 0 ? sum / taken : 0.0));
    }
    return levels;
}

// The original's blocks, each with the quietest and loudest of it and its
// neighbours: an encoder smears a sudden start or end over a few
// milliseconds (pre-echo), which may cross a block's edge.
struct OriginalBlocks {
    std::vector<double> Level, Quietest, Loudest;
};

// Hops left over after the last full block are dropped: 11 hops give 2 blocks. The neighbours are
// looked up in a second pass because the block after must have its level already.
OriginalBlocks OriginalBlocksOf(const std::vector<float>& hops) {
    const LevelsByHop byHop = BlockLevelsByHop(hops);
    OriginalBlocks blocks;
    const std::size_t count = hops.size() / kHopsPerBlock;
    for (std::size_t b = 0; b < count; ++b)
        blocks.Level.push_back(byHop.At(static_cast<std::int64_t>(b) * kHopsPerBlock));
    for (std::size_t b = 0; b < count; ++b) {
        const std::size_t first = b > 0 ? b - 1 : 0;
        // count - 1 cannot wrap, as the loop body runs only when there is at least one block.
        const std::size_t last = std::min(b + 1, count - 1);
        const auto [lowest, highest] =
            std::minmax_element(blocks.Level.begin() + static_cast<std::ptrdiff_t>(first),
                                blocks.Level.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        blocks.Quietest.push_back(*lowest);
        blocks.Loudest.push_back(*highest);
    }
    return blocks;
}

// Estimates the overall gain first, then counts the blocks that fall outside the original's range
// once shifted by that gain.
EnvelopeMatch MatchAt(const OriginalBlocks& original, const LevelsByHop& copyLevels, std::size_t copyHops,
                      int offset, double missDb) {
    EnvelopeMatch match;
    match.OffsetHops = offset;
    // Only blocks the copy reaches: a copy cut short is the length rule's to find.
    const std::int64_t copyBlocks = (static_cast<std::int64_t>(copyHops) - offset) / kHopsPerBlock;
    // An offset past the copy's end makes copyBlocks negative; it is raised to 0 before the cast,
    // which would otherwise turn it into a huge count. With 40 hops and offset 3, 37 / 4 leaves 9
    // blocks.
    const std::size_t blocks =
        std::min(original.Level.size(), static_cast<std::size_t>(std::max<std::int64_t>(copyBlocks, 0)));
    const auto copyAt = [&](std::size_t b) {
        return copyLevels.At(static_cast<std::int64_t>(b) * kHopsPerBlock + offset);
    };
    // Only blocks above -60 dB vote on the gain, since nearer the floor the clamping would distort
    // the difference. The median keeps a minority of badly differing blocks from shifting it; with
    // none loud enough it stays 0.
    std::vector<double> differences;
    differences.reserve(blocks);
    for (std::size_t b = 0; b < blocks; ++b)
        if (original.Level[b] > kFloorDb + 10.0)
            differences.push_back(copyAt(b) - original.Level[b]);
    if (!differences.empty()) {
        auto middle = differences.begin() + static_cast<std::ptrdiff_t>(differences.size() / 2);
        std::nth_element(differences.begin(), middle, differences.end());
        match.GainDb = *middle;
    }
    int active = 0;
    int missed = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const double copy = copyAt(b);
        // Silence in both would dilute the share. The neighbours' loudest level is tested, so a
        // silent block beside sound still counts.
        if (original.Loudest[b] <= kFloorDb && copy <= kFloorDb)
            continue;
        ++active;
        // With neighbours from -30 to -20 dB, a gain of -3 and missDb 6, the copy may lie from -39
        // to -11 dB. Both bounds are clamped before the margin because copy levels never go below
        // the floor: a quiet block shifted to -80 dB would otherwise miss at -70.
        const double quietest = std::max(kFloorDb, original.Quietest[b] + match.GainDb) - missDb;
        const double loudest = std::max(kFloorDb, original.Loudest[b] + match.GainDb) + missDb;
        if (copy < quietest || copy > loudest)
            ++missed;
    }
    match.Blocks = static_cast<int>(blocks);
    match.MismatchShare = active > 0 ? static_cast<double>(missed) / active : 0.0;
    return match;
}

} // namespace

void LoudnessEnvelope::SetRate(int sampleRate) {
    // A part-filled hop belongs to the old rate, so it is stored before the length changes.
    if (m_inHop > 0)
        Finish();
    m_rate = sampleRate;
    m_hopInStretch = 0;
    m_hopLength = sampleRate > 0 ? sampleRate / kHopsPerSecond : 0;
}

void LoudnessEnvelope::CloseHop() {
    m_hops.push_back(static_cast<float>(m_sum / static_cast<double>(m_inHop)));
    m_sum = 0.0;
    m_inHop = 0;
    ++m_hopInStretch;
    // Each length is the difference of two rounded-down bounds, so the fraction is carried along:
    // at 22050 Hz hops run 110, 110, 110, 111, which is 441 samples in four. The hop counter must
    // be advanced first.
    m_hopLength = (m_hopInStretch + 1) * m_rate / kHopsPerSecond - m_hopInStretch * m_rate / kHopsPerSecond;
}

// Every sample is taken (a tone would alias in a sparser look), in tight
// loops over the rest of the current hop: this runs over each sample of the
// recording and of the MP3.
template <typename SquareOf> void LoudnessEnvelope::Take(std::size_t count, SquareOf squareOf) {
    // The hop length must be above zero, or take would be 0 and the loop would not end; both
    // callers check it. A hop left unfilled carries over to the next call.
    for (std::size_t done = 0; done < count;) {
        const auto take = static_cast<std::size_t>(
            std::min<std::int64_t>(m_hopLength - m_inHop, static_cast<std::int64_t>(count - done)));
        m_sum += squareOf(done, take);
        m_inHop += static_cast<std::int64_t>(take);
        done += take;
        if (m_inHop >= m_hopLength)
            CloseHop();
    }
}

void LoudnessEnvelope::AddFloat(const float* samples, std::size_t frames, int channels) {
    if (m_hopLength <= 0 || channels < 1)
        return;
    const auto width = static_cast<std::size_t>(channels);
    // Dividing the squared channel sum by channels squared gives the square of their average: 0.5
    // in both stereo channels gives 1.0 / 4 = 0.25.
    const double scale = 1.0 / (static_cast<double>(channels) * channels);
    Take(frames, [&](std::size_t first, std::size_t count) {
        // Four sums side by side: one would wait on each addition.
        float sums[4] = {};
        const float* at = samples + first * width;
        for (std::size_t f = 0; f < count; ++f, at += width) {
            float mono = at[0];
            for (std::size_t c = 1; c < width; ++c)
                mono += at[c];
            sums[f % 4] += mono * mono;
        }
        return (static_cast<double>(sums[0]) + sums[1] + sums[2] + sums[3]) * scale;
    });
}

void LoudnessEnvelope::Add16(const std::int16_t* samples, std::size_t frames, int channels) {
    if (m_hopLength <= 0 || channels < 1)
        return;
    const auto width = static_cast<std::size_t>(channels);
    // Brings integers to the same full scale as AddFloat, so envelopes from either can be
    // compared: 16384 in both channels also gives 0.25.
    const double scale = 1.0 / (32768.0 * 32768.0 * channels * channels);
    Take(frames, [&](std::size_t first, std::size_t count) {
        std::int64_t sum = 0;
        const std::int16_t* at = samples + first * width;
        if (width == 1) {
            for (std::size_t f = 0; f < count; ++f)
                sum += static_cast<std::int32_t>(at[f]) * at[f];
        } else if (width == 2) {
            // Stereo, the common case: four sums side by side, exact as the one below.
            std::int64_t sums[4] = {};
            std::size_t f = 0;
            for (; f + 4 <= count; f += 4, at += 8) {
                // The sums are widened to 64 bits before squaring: two samples of -32768 give
                // 2^32, too large for 32 bits.
                const std::int64_t m0 = std::int32_t(at[0]) + at[1], m1 = std::int32_t(at[2]) + at[3];
                const std::int64_t m2 = std::int32_t(at[4]) + at[5], m3 = std::int32_t(at[6]) + at[7];
                sums[0] += m0 * m0;
                sums[1] += m1 * m1;
                sums[2] += m2 * m2;
                sums[3] += m3 * m3;
            }
            // Takes the up to three frames left over, from where the unrolled loop left the
            // pointer.
            for (; f < count; ++f, at += 2) {
                const std::int64_t mono = std::int32_t(at[0]) + at[1];
                sum += mono * mono;
            }
            sum += sums[0] + sums[1] + sums[2] + sums[3];
        } else {
            for (std::size_t f = 0; f < count; ++f, at += width) {
                std::int64_t mono = at[0];
                for (std::size_t c = 1; c < width; ++c)
                    mono += at[c];
                sum += mono * mono;
            }
        }
        return static_cast<double>(sum) * scale;
    });
}

void LoudnessEnvelope::Finish() {
    // A short hop is averaged over its own samples, so it is not made quieter. Calling again adds
    // nothing, as the count is then zero.
    if (m_inHop > 0)
        m_hops.push_back(static_cast<float>(m_sum / static_cast<double>(m_inHop)));
    m_sum = 0.0;
    m_inHop = 0;
}

EnvelopeMatch MatchEnvelopes(const LoudnessEnvelope& original, const LoudnessEnvelope& copy,
                             int longestDelayHops, double missedBlockDb) {
    const OriginalBlocks originalBlocks = OriginalBlocksOf(original.Hops());
    const LevelsByHop copyLevels = BlockLevelsByHop(copy.Hops());
    EnvelopeMatch best;
    // Above the highest possible share of 1, so the first offset tried is always taken. Ties keep
    // the earlier offset.
    best.MismatchShare = 2.0;
    for (int offset = -2; offset <= longestDelayHops; ++offset) {
        const EnvelopeMatch match =
            MatchAt(originalBlocks, copyLevels, copy.Hops().size(), offset, missedBlockDb);
        if (match.MismatchShare < best.MismatchShare)
            best = match;
    }
    return best;
}

} // namespace vellomar
