#pragma once

// What the queue takes from a drop or the command line, as from the file
// dialog: an existing regular file of a kind the encoder reads.

#include "AudioFiles.h"
#include "Utf8Text.h"

#include <QFileInfo>

namespace vellomar {

inline bool IsQueueableFile(const QFileInfo& file) {
    return file.isFile() && IsSourceFile(Utf8FromQString(file.fileName()));
}

} // namespace vellomar
