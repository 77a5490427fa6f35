#pragma once

// One file as its disk knows it. A file that is there is its volume and its
// number on that volume (device and inode; volume serial and file index on
// Windows), so every name the disk takes for it (a link, a case-blind or
// normalising disk) gives one identity, and two files a case-sensitive disk
// keeps apart never do. A path with no file behind it is known by its
// normalised text alone, which no file's identity equals.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace vellomar {

class FileIdentity {
public:
    FileIdentity() = default; // no file

    // The file the path leads to, links followed.
    static FileIdentity Of(const std::string& path);
    // A file the caller has open or has just looked at.
    static FileIdentity OfNumbers(std::uint64_t volume, std::uint64_t number);

    // A file was found (not merely a path).
    bool IsFile() const { return m_kind == Kind::File; }
    bool Empty() const { return m_kind == Kind::None; }

    // "id:<volume>:<number>", "path:<normalised path>", or "" for no file.
    std::string Text() const;

    bool operator==(const FileIdentity&) const = default;
    bool operator<(const FileIdentity& other) const;

private:
    enum class Kind { None, File, Path };
    Kind m_kind = Kind::None;
    std::uint64_t m_volume = 0;
    std::uint64_t m_number = 0;
    std::string m_path;

    friend struct std::hash<FileIdentity>;
};

std::ostream& operator<<(std::ostream& out, const FileIdentity& identity);

} // namespace vellomar

template <>
struct std::hash<vellomar::FileIdentity> {
    std::size_t operator()(const vellomar::FileIdentity& identity) const noexcept {
        const std::size_t numbers = std::hash<std::uint64_t>{}(identity.m_volume * 1000003u ^ identity.m_number);
        return numbers ^ (std::hash<std::string>{}(identity.m_path) << 1) ^ static_cast<std::size_t>(identity.m_kind);
    }
};
