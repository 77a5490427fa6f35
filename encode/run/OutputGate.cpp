#include "OutputGate.h"

#include "CommandLine.h"
#include "EncodeMessages.h"
#include "OutputFolders.h"
#include "OutputPublication.h"
#include "TextHelpers.h"

#include <filesystem>
#include <memory>
#include <utility>

namespace vellomar {

void OutputGate::AddSource(const FileIdentity& identity, const std::string& path) {
    m_sources.emplace(identity, path);
    m_sourcePaths.insert(WhereOutputGoes(path));
}

std::optional<std::string> OutputGate::Refusal(RunEntry& entry) {
    if (entry.Twin)
        return Tr(kQueuedTwiceReason);
    const std::string& mp3 = entry.Pass.Mp3Path;
    const std::string& wav = entry.Pass.WavPath;
    // The folders first, so the output file can be made in them.
    if (const std::string below = FoldersMadeBelow(entry.Source, m_settings); !below.empty()) {
        MadeFolders made = MakeFoldersFor(mp3, below);
        entry.MadeFolders = std::move(made.Folders);
        if (!made.Error.empty())
            return FolderNotMadeReason(made.Error);
    }
    // The source itself is never opened for writing, not even to look.
    const FileStamp source = StampOf(wav);
    const FileStamp existing = StampOf(mp3);
    if (existing.Exists ? IdentityOf(existing) == IdentityOf(source) : SameFile(mp3, wav))
        return Tr(kOwnWavReason);
    // Whatever links lead there, an output path never opens a recording of the run.
    if (existing.Exists && LeadsToQueuedSource(mp3))
        return Tr(kLeadsToQueuedSourceReason);
    if (const std::optional<std::string> holder = m_claims.PublishedHolder(existing))
        return NameUsedReason(*holder);
    // Claimed, written and published where the name leads.
    const std::string target = WhereOutputGoes(mp3);
    if (m_sourcePaths.count(target) > 0)
        return Tr(kLeadsToQueuedSourceReason); // a link to a recording, even one gone meanwhile
    NameClaim claim = NameClaim::Take(target);
    if (!claim.Held()) {
        if (!claim.HeldElsewhere())
            return CannotCreateMp3Reason(claim.Error());
        if (const std::optional<std::string> holder = m_claims.Holder(claim.Identity()))
            return NameUsedReason(*holder);
        entry.Result.LeftToAnotherRun = true;
        return HeldByAnotherRunReason(claim.HeldBy());
    }
    const std::filesystem::path parent = std::filesystem::u8path(target).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : TextOf(parent);
    if (m_swept.insert(folder).second)
        RemoveDeadTemporaries(folder);
    const TemporaryOutput output = CreateTemporaryOutput(target);
    if (output.Path.empty())
        return CannotCreateMp3Reason(output.Error);
    m_claims.Claim(claim.Identity(), wav);
    entry.Claim = std::move(claim);
    entry.Pass.WritePath = output.Path;
    entry.Pass.Before = StampOf(output.Path);
    entry.OutputExisted = existing.Exists;
    entry.Owner = std::make_unique<PassOwner>(target, output.Path);
    return std::nullopt;
}

void OutputGate::KeepPublished(const RunEntry& entry) {
    // By the very file: a file that takes its disk identity later is another.
    m_claims.ClaimPublished(StampOf(entry.Pass.Mp3Path), entry.Pass.WavPath);
}

void OutputGate::ReleaseClaim(RunEntry& entry) {
    if (!entry.Claim.Held())
        return;
    m_claims.Release(entry.Claim.Identity());
    entry.Claim.Release();
}

// An identity a recording had at the start counts only while that recording
// still has it (a deleted recording's number goes to the next new file).
bool OutputGate::LeadsToQueuedSource(const std::string& path) const {
    const FileIdentity identity = FileIdentity::Of(path);
    const auto source = m_sources.find(identity);
    return source != m_sources.end() && StampOf(source->second).Exists &&
           FileIdentity::Of(source->second) == identity;
}

} // namespace vellomar
