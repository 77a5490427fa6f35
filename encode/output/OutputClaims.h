#pragma once

// Which output files a run has already promised to a queue entry. A claim is
// the file's identity as its disk knows it (see OpenOutput), so two names the
// disk takes for one file (a case-blind disk such as FAT, exFAT, NTFS or a
// Samba share with its own case and normalisation rules, a linked folder, a
// link at the output path) meet on one claim, and two files a case-sensitive
// disk keeps apart never do.

#include "FileIdentity.h"
#include "OutputFile.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace vellomar {

class OutputClaims {
public:
    // The entry that holds this file, if any.
    std::optional<std::string> Holder(const FileIdentity& identity) const;
    // Held while the file is there: a claim is given back only when its pass
    // removed the file (the disk may then give its identity to another).
    void Claim(const FileIdentity& identity, const std::string& byWav);
    void Release(const FileIdentity& identity);

    // An MP3 the run published stays its own for the rest of the run, by the
    // very file: its identity, size and time (a file that takes its identity
    // later is another). A stamp of nothing is never held.
    std::optional<std::string> PublishedHolder(const FileStamp& mp3) const;
    void ClaimPublished(const FileStamp& mp3, const std::string& byWav);

private:
    using Published = std::tuple<FileIdentity, std::uintmax_t, std::filesystem::file_time_type::rep>;
    static Published PublishedOf(const FileStamp& mp3);

    // Looked up once per file: no scan of the whole queue.
    std::map<FileIdentity, std::string> m_claims;
    std::map<Published, std::string> m_published;
};

} // namespace vellomar
