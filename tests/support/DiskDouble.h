#pragma once

// The real disk, with every flush and removal logged in order, and a flush
// or a removal that fails on request with the system's own text.

#include "DurableDelete.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vellomar::testing {

class DiskDouble : public IDisk {
public:
    std::vector<std::string> calls;     // "FlushFile a.mp3", "FlushFolderOf a.mp3", "Remove a.wav"
    std::vector<std::string> folders;   // the folder of each FlushFolderOf, as a full path
    std::set<std::string> cannotRemove; // paths whose removal fails with "Permission denied"
    std::set<std::string> cannotFlush;  // paths whose flush (file or folder) fails with "Input/output error"
    std::set<std::string> cannotFlushFolder; // paths whose folder's flush alone fails so

    std::string FlushFile(const std::string& path) override {
        calls.push_back("FlushFile " + Name(path));
        if (cannotFlush.count(path))
            return std::make_error_code(std::errc::io_error).message();
        return RealDisk().FlushFile(path);
    }
    std::string FlushFolderOf(const std::string& path) override {
        calls.push_back("FlushFolderOf " + Name(path));
        folders.push_back(std::filesystem::path(path).parent_path().string());
        if (cannotFlush.count(path) || cannotFlushFolder.count(path))
            return std::make_error_code(std::errc::io_error).message();
        return RealDisk().FlushFolderOf(path);
    }
    std::string Remove(const std::string& path) override {
        calls.push_back("Remove " + Name(path));
        if (cannotRemove.count(path))
            return std::make_error_code(std::errc::permission_denied).message();
        return RealDisk().Remove(path);
    }

private:
    static std::string Name(const std::string& path) {
        return std::filesystem::path(path).filename().string();
    }
};

} // namespace vellomar::testing
