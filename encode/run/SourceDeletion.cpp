#include "SourceDeletion.h"

#include "AudioFiles.h"
#include "EncodeMessages.h"

namespace vellomar {

SourceDecision DecideSourceDeletion(const DeletionFacts& facts) {
    if (!facts.DeleteWavFile)
        return {};
    // Only WAV sources go: a FLAC, AIFF, Ogg or Opus original is never
    // deleted for a lossy copy, whatever "Delete WAV File" says.
    if (!IsWavSource(facts.SourcePath))
        return {};
    // A source whose file did not go through keeps its recording, always.
    if (!facts.Mp3ProvedWhole)
        return {};
    // Changed since its encoder started: something still writes it.
    if (!(facts.SourceNow == facts.SourceAtStart))
        return {false, Tr(kWavChangedReason)};
    return {true, {}};
}

} // namespace vellomar
