#pragma once

// A claim on an MP3 name that every run respects: runs in other windows,
// terminals and scripts on this machine, and runs on other machines that
// share the disk. The claim is a lock on a hidden file beside the MP3
// (".<name>.vellomar-claim"), taken by the system's file locking, which
// works on local disks and on NFS (through its lock manager): the lock
// ends with the process that took it, however it ends, so a dead run's
// claim never holds a name. The holder writes "pid@host" into the file,
// for the reason a second run gives.

#include "FileIdentity.h"

#include <string>

namespace vellomar {

std::string ClaimNameFor(const std::string& mp3FileName);

class NameClaim {
public:
    NameClaim() = default;
    ~NameClaim() { Release(); }
    NameClaim(NameClaim&& other) noexcept;
    NameClaim& operator=(NameClaim&& other) noexcept;
    NameClaim(const NameClaim&) = delete;
    NameClaim& operator=(const NameClaim&) = delete;

    // Takes the claim on the MP3 name; when another holds it, HeldBy says
    // who ("process 123 on host x", or "" when it has not said yet).
    static NameClaim Take(const std::string& mp3Path);

    bool Held() const { return m_handle != kNone; }
    bool HeldElsewhere() const { return m_heldElsewhere; }
    const std::string& HeldBy() const { return m_heldBy; }
    const std::string& Error() const { return m_error; }
    // The claim file's identity as its disk knows it: one for all the names
    // a case-blind disk takes for one.
    const FileIdentity& Identity() const { return m_identity; }

    // Removes the claim file and gives the name back.
    void Release();

private:
    static constexpr long long kNone = -1;
    long long m_handle = kNone; // a descriptor, or a handle on Windows
    std::string m_path;
    FileIdentity m_identity;
    std::string m_heldBy;
    std::string m_error;
    bool m_heldElsewhere = false;
};

} // namespace vellomar
