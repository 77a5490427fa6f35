#pragma once

// What the batch run needs to know about an encoder's output file before it
// trusts it with the only copy of a recording: whether this pass wrote it,
// whether it holds MP3 data, and whether two paths name one file.

#include "FileIdentity.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace vellomar {

// The state of a path at one moment: enough to tell whether anyone wrote it since.
struct FileStamp {
    bool Exists = false;
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Modified{};
    std::uint64_t Device = 0; // 0 where the platform does not tell
    std::uint64_t Inode = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path);

// The file's identity as its disk knows it, or none for a stamp of nothing.
FileIdentity IdentityOf(const FileStamp& stamp);

// A pass's output file, opened (created where missing) before its encoder
// starts, so that the disk itself says which file the pass will write: two
// names a case-blind or normalising disk takes for one file, or a link at the
// output path, lead to one identity.
struct OpenedOutput {
    std::string Error;    // "" when opened, else the system's text
    bool Created = false; // the file was not there before
    FileStamp Stamp;      // the file just after opening
};
OpenedOutput OpenOutput(const std::string& path);

// The file was created or replaced, or its size or modification time changed.
bool WrittenBetween(const FileStamp& before, const FileStamp& after);

// Begins with an ID3v2 header or an MPEG audio frame header.
bool BeginsLikeMp3(const std::string& path);
bool BeginsLikeMp3Bytes(const unsigned char* bytes, std::size_t size);

// One file as the file system sees it, by FileIdentity: files that are there
// by their disk's identity (so links and case-blind names are caught), two
// paths with no file behind them by where they lead; a file and a path with
// none never match.
bool SameFile(const std::string& a, const std::string& b);

// Removes the file, quietly; true when it is gone.
bool RemoveFile(const std::string& path);

} // namespace vellomar
