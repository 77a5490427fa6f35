#pragma once

// The folders an MP3 path needs below the output folder while the folder
// structure is kept: made before the encoder starts (the encoder makes
// none), and taken away again when the pass that made them fails and they
// are still empty, so a failed run leaves no empty tree behind.

#include <string>
#include <vector>

namespace vellomar {

struct MadeFolders {
    std::vector<std::string> Folders; // made by this call, outermost first
    std::string Error;                // why a folder could not be made; empty when none
};

// Makes the missing folders of mp3Path's folder that lie below mp3Dir. Only
// below: an output folder that is missing (an unplugged disk) is not made
// again in its mount point's place, and the encoder reports it as before.
MadeFolders MakeFoldersFor(const std::string& mp3Path, const std::string& mp3Dir);

// Removes each of `folders` that is empty, innermost first; one that holds
// anything stays, and so do the folders around it. A folder `keep` names, or
// one around it, stays too (another pass is about to write there).
void RemoveEmptyFolders(const std::vector<std::string>& folders, const std::vector<std::string>& keep = {});

} // namespace vellomar
