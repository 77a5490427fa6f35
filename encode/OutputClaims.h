#pragma once

// Which output files a run has already promised to a queue entry. A claim
// names the folder an MP3 lands in as the file system identifies it and the
// file name without regard to case, so two paths that reach one file through
// a linked folder, or through a case-blind disk (FAT, exFAT, NTFS, a Samba
// share), can never both be written in one run. Conservative on purpose:
// x.mp3 and X.MP3 in one folder collide on a case-sensitive disk too.

#include <compare>
#include <map>
#include <optional>
#include <string>

namespace vellomar {

struct ClaimKey {
    std::string Folder; // device and inode of an existing folder, else its normalised path
    std::string Name;   // the file name, case folded

    auto operator<=>(const ClaimKey&) const = default;
};

ClaimKey ClaimKeyOf(const std::string& path);

// One file as the file system names it: device and inode where it exists,
// else its normalised path.
std::string FileIdentity(const std::string& path);

// Lower-cases the whole of Unicode where the system can, else ASCII only.
std::string FoldCase(const std::string& utf8);

class OutputClaims {
public:
    // The entry that holds this key, if any.
    std::optional<std::string> Holder(const ClaimKey& key) const;
    // Held for the whole run: a claim is never given back.
    void Claim(const ClaimKey& key, const std::string& byWav);

private:
    std::map<ClaimKey, std::string> m_claims; // looked up once per file: no scan of the whole queue
};

} // namespace vellomar
