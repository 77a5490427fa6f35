#pragma once

// One entry of the queue as the run needs it: the source file and, when it
// came in through a folder, that folder as it was added. The folder (or the
// library root that holds it) decides where the MP3 goes while the folder
// structure is kept.

#include <string>

namespace vellomar {

struct QueuedSource {
    std::string Path;        // UTF-8, absolute
    std::string AddedFolder; // the folder it was added through; empty for a file added by itself
    // The folder its structure is kept from when it differs from AddedFolder:
    // a library root recorded in the output folder (see LibraryRoots).
    std::string LibraryRoot;

    bool operator==(const QueuedSource&) const = default;
};

} // namespace vellomar
