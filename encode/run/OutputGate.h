#pragma once

// Whether a pass may write its MP3, decided before its encoder starts: not
// over its own recording nor any other of the run's, not on a name another
// pass or another live run holds. A pass let through has its output file
// made and claimed by the identity the disk gives it, and gets its owner.

#include "EncodeSettings.h"
#include "FileIdentity.h"
#include "OutputClaims.h"
#include "RunEntry.h"

#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace vellomar {

class OutputGate {
public:
    explicit OutputGate(const TEncodeSettings& settings) : m_settings(settings) {}

    // One of the run's recordings, before the first pass starts.
    void AddSource(const FileIdentity& identity, const std::string& path);

    // Why this entry may not run, or nothing.
    std::optional<std::string> Refusal(RunEntry& entry);

    // The MP3 this run made stays its own for the rest of the run.
    void KeepPublished(const RunEntry& entry);
    // Its claim goes back, and with it the claim's file in the folder.
    void ReleaseClaim(RunEntry& entry);

private:
    // The file at the path is one of the run's recordings now.
    bool LeadsToQueuedSource(const std::string& path) const;

    const TEncodeSettings& m_settings;
    OutputClaims m_claims; // names held by this run's passes, and the MP3s it made
    std::unordered_map<FileIdentity, std::string> m_sources; // the identities of the run's recordings, each's path
    std::set<std::string> m_sourcePaths; // ... and where their names lead
    std::set<std::string> m_swept;       // folders cleared of dead runs' temporaries
};

} // namespace vellomar
