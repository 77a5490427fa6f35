#pragma once

// One entry of the queue as the run needs it: the source file and, when it
// came in through a folder, that folder as it was added. The folder decides
// where the MP3 goes while the folder structure is kept.

#include <string>

namespace vellomar {

struct QueuedSource {
    std::string Path;        // UTF-8, absolute
    std::string AddedFolder; // the folder it was added through; empty for a file added by itself

    bool operator==(const QueuedSource&) const = default;
};

} // namespace vellomar
