#pragma once

// What the queue takes from a folder: every file of a kind the encoder reads
// (IsSourceFile) at any depth below it. Hidden folders and files are left out,
// as a file manager leaves them out; every real folder is read only once, so
// a link loop ends; a folder both in the tree and linked from it is read where it is.
// The files come in name order, folder by folder, case aside (a folder's
// files and sub-folders together), the same on every run.

#include "QueuedSource.h"

#include <functional>
#include <string>
#include <vector>

namespace vellomar {

struct FolderContents {
    std::vector<QueuedSource> Sources;   // AddedFolder: the folder as given, made absolute
    std::vector<std::string> Unreadable; // folders that could not be read: "<folder>: <reason>"
    bool Stopped = false;                // stopRequested said so before the walk was done
};

// folder: UTF-8. stopRequested is asked between folders; empty means never.
FolderContents SourcesInFolder(const std::string& folder, const std::function<bool()>& stopRequested = {});

// The folder as the walk names it: absolute, without "." and "..", without a
// separator at its end (a root keeps its own).
std::string AddedFolderName(const std::string& folder);

} // namespace vellomar
