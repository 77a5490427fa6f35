#pragma once

// Which output files a run has already promised to a queue entry. A claim is
// the file's identity as its disk knows it (see OpenOutput), so two names the
// disk takes for one file (a case-blind disk such as FAT, exFAT, NTFS or a
// Samba share with its own case and normalisation rules, a linked folder, a
// link at the output path) meet on one claim, and two files a case-sensitive
// disk keeps apart never do.

#include <map>
#include <optional>
#include <string>

namespace vellomar {

// One file as the file system names it: device and inode where it exists,
// else its normalised path.
std::string FileIdentity(const std::string& path);

// Lower-cases the whole of Unicode where the system can, else ASCII only.
std::string FoldCase(const std::string& utf8);

class OutputClaims {
public:
    // The entry that holds this file, if any.
    std::optional<std::string> Holder(const std::string& identity) const;
    // Held while the file is there: a claim is given back only when its pass
    // removed the file (the disk may then give its identity to another).
    void Claim(const std::string& identity, const std::string& byWav);
    void Release(const std::string& identity);

private:
    std::map<std::string, std::string> m_claims; // looked up once per file: no scan of the whole queue
};

} // namespace vellomar
