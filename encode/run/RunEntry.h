#pragma once

// One queue entry of a run, as the run's parts share it: its pass, who owns
// the pass's encoder and MP3, and what became of it.

#include "CoverPicture.h"
#include "Mp3Verdict.h"
#include "NameClaim.h"
#include "OutputFile.h"
#include "PassOwner.h"
#include "QueuedSource.h"
#include "RunQueue.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellomar {

struct RunEntry {
    EncoderPass Pass;
    NameClaim Claim;                  // its MP3 name, across runs, from its start until it is bookkept
    std::unique_ptr<PassOwner> Owner; // from its claim until its verdict
    bool OutputExisted = false;       // its MP3 was there before the run
    FileStamp WavAtStart;             // the recording as its encoder started
    EncoderOutcome Outcome;           // once its encoder has ended
    bool Started = false;             // its pass began (refused entries count as begun)
    bool Checking = false;            // the MP3 already there is being proved
    bool Done = false;                // its verdict is in; it waits to be bookkept
    bool Booked = false;
    bool Marked = false;            // shown as being encoded in the WAV list
    PassResult Result;              // written by the proof's thread until its job is taken
    const RunEntry* Twin = nullptr; // the earlier entry of the same source, when it is queued twice
    std::unique_ptr<TemporaryPicture> Picture; // the source's cover, for its encoder only
    std::string PictureNote;                   // why the cover was left out
    std::string GenreText; // a genre the list lacks, set again as text once the encoder has written the MP3
    QueuedSource Source;
    std::vector<std::string> MadeFolders; // made for its MP3, taken away again if it fails
    std::optional<double> AudioSeconds;   // by the recording's header
    std::chrono::steady_clock::time_point PassStart;
    double SecondsTaken = 0; // from its pass's start to its verdict
};

} // namespace vellomar
