#pragma once

// The last step of a file's pass: its MP3 reaches the disk before its WAV is
// unlinked, so a power cut right after cannot leave neither (with delayed
// allocation an unlink can reach the journal before the new file's blocks).
// The disk is an interface so a test can see the order of the calls.

#include <string>
#include <vector>

namespace vellomar {

class IDisk {
public:
    virtual ~IDisk() = default;
    // Each returns "" on success, else the system's text.
    virtual std::string FlushFile(const std::string& path) = 0;
    virtual std::string FlushFolderOf(const std::string& path) = 0;
    virtual std::string Remove(const std::string& path) = 0;
};

IDisk& RealDisk();

#ifndef _WIN32
// Opens read-only and fsyncs (flags O_DIRECTORY for a folder): enough for a
// file's data and a folder's entries; "" on success, else the system's text.
// A folder on a file system that cannot sync one (some network disks) is no fault.
std::string Fsync(const std::string& path, int flags);
#endif

// Flushes the MP3 and its folder, and the folder holding each of the
// folders made for it (so that the new folders' own entries are on the disk
// too), then removes the WAV; "" when the WAV is gone, else why it is still
// there.
std::string DeleteAfterFlushing(IDisk& disk, const std::string& mp3Path, const std::string& wavPath,
                                const std::vector<std::string>& madeFolders = {});

} // namespace vellomar
