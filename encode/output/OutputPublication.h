#pragma once

// How an MP3 comes to carry its name. The encoder writes to a hidden
// temporary beside it that no reader takes for an MP3; only a proven file,
// flushed to the disk, is published under the final name, and publishing
// never replaces a file: a hard link (atomic also on NFS) or a rename that
// refuses an existing name. A killed run, a power cut or a full disk thus
// leave at most a temporary, which a later run on the same machine removes
// once the run that made it is surely dead.

#include <string>

namespace vellomar {

// The temporary's name for an MP3 name: ".<name>.vellomar-<pid>-<n>@<host>.part".
std::string TemporaryNameFor(const std::string& mp3FileName, long pid, int number, const std::string& host);

// The parts of a temporary's name, when it is one of ours.
struct TemporaryName {
    std::string Mp3FileName;
    long Pid = 0;
    std::string Host;
};
bool ParseTemporaryName(const std::string& fileName, TemporaryName& parts);

// The file the MP3's name leads to: a link at the path is followed (even
// one that leads nowhere yet), as an encoder writing there would, and the
// folder is named without links, so that two names of one place give one
// path.
std::string WhereOutputGoes(const std::string& mp3Path);

// This machine's name as temporaries and claims carry it.
std::string ThisHost();

struct TemporaryOutput {
    std::string Path;  // "" when none could be made
    std::string Error; // the system's text, when none could be made
    bool FolderMissing = false;
};
// Creates a fresh temporary beside the MP3 (exclusively: never an existing file).
TemporaryOutput CreateTemporaryOutput(const std::string& mp3Path);

struct Publication {
    bool Published = false;
    bool NameTaken = false; // a file (or a link) already has the name; nothing was changed
    std::string Error;      // the system's text when neither
    bool FolderMissing = false;
};
// Flushes the temporary, gives it the final name unless that name is taken,
// drops the temporary name and flushes the folder.
Publication PublishWithoutReplacing(const std::string& temporaryPath, const std::string& mp3Path);

// Publishes; a file already under the name (an MP3 of an earlier run) is
// moved to the trash and the name tried again. NameTaken with Error set
// when the file there could not be moved: it is then left as it is.
Publication PublishOverTrashing(const std::string& temporaryPath, const std::string& mp3Path);

// Moves the file at the path (a link itself, never what it leads to) to the
// desktop's trash, where its owner can restore it. "" when moved, else why not.
std::string MoveToTrash(const std::string& path);

// The disk the folder is on has no room left for another block of output.
bool DiskIsFull(const std::string& folder);

// Removes the temporaries in the folder that runs on this machine left when
// they died; those of live runs and of other machines stay. How many went.
int RemoveDeadTemporaries(const std::string& folder);

} // namespace vellomar
