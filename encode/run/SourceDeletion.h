#pragma once

// Whether a source may be deleted once its file has gone through, decided
// in one place from everything the decision needs: a WAV goes only when
// "Delete WAV File" asks for it, its own pass proved its MP3 whole, and the
// recording has not changed since its encoder started. The deletion itself
// (the MP3 flushed first) is DeleteAfterFlushing's.

#include "OutputFile.h"

#include <string>

namespace vellomar {

struct DeletionFacts {
    bool DeleteWavFile = false;  // the setting
    bool Mp3ProvedWhole = false; // by this run's own pass, and published
    std::string SourcePath;
    FileStamp SourceAtStart; // as its encoder started
    FileStamp SourceNow;
};

struct SourceDecision {
    bool Delete = false;
    // Why it stays, where the user is to be told ("" where nothing asked
    // for a deletion: the setting is off, or the source is no WAV).
    std::string KeepReason;
};

SourceDecision DecideSourceDeletion(const DeletionFacts& facts);

} // namespace vellomar
