#pragma once

// The real disk, with every flush and removal logged in order, and a removal
// that fails on request with the system's own text.

#include "DurableDelete.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vellomar::testing {

class DiskDouble : public IDisk {
public:
    std::vector<std::string> calls;     // "FlushFile a.mp3", "FlushFolderOf a.mp3", "Remove a.wav"
    std::set<std::string> cannotRemove; // paths whose removal fails with "Permission denied"

    std::string FlushFile(const std::string& path) override {
        calls.push_back("FlushFile " + Name(path));
        return RealDisk().FlushFile(path);
    }
    std::string FlushFolderOf(const std::string& path) override {
        calls.push_back("FlushFolderOf " + Name(path));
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
