#pragma once

// Reading an INI file into a document and saving a document over a file in
// one step. Failures come back as a result with a message naming the file,
// ready to be shown in an error box.

#include "IniDocument.h"

#include <filesystem>
#include <string>

namespace vellomar {

struct IniFileResult {
    bool Ok = true;
    std::string Message; // empty when Ok
};

struct IniFileRead {
    bool Ok = true;
    std::string Message;
    IniDocument Document; // empty when the file does not exist
};

// A missing file reads as an empty document; a file that exists but cannot
// be read is an error.
IniFileRead ReadIniFile(const std::filesystem::path& path);

// Writes the document to a temporary file beside the target, flushes it to
// disk and renames it over the target, so the target is either the old file
// or the new one, never a half-written one. An existing file keeps its
// permissions. A read-only target (no owner write bit, as Windows marks a
// file read-only), a document with refused writes, or a folder that cannot
// be written gives an error and leaves the target and its folder unchanged;
// except that a writable file in a folder that cannot be written is
// rewritten in place, the only way left to save it.
IniFileResult WriteIniFile(const std::filesystem::path& path, const IniDocument& document);

} // namespace vellomar
