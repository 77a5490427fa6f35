#pragma once

// A source's cover reaches the MP3 through the encoder's album-art option,
// which reads a picture file. The run writes the picture to a temporary file
// for the one pass that needs it; the file goes when its holder does.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vellomar {

// An ID3v2 tag's size field has 28 bits; the picture shares the tag with the
// texts, which get the last MiB.
inline constexpr std::size_t kMostPictureBytes = (std::size_t{1} << 28) - (std::size_t{1} << 20);

// Why the encoder would not take these picture bytes (it knows JPEG, PNG and
// GIF by their first bytes, and an ID3v2 tag holds only so much), or nothing
// when it would.
std::optional<std::string> PictureRefusal(std::string_view bytes, std::size_t mostBytes = kMostPictureBytes);

class TemporaryPicture {
public:
    // Writes the bytes to a new file, readable by this user only, in the
    // system's temporary folder; nothing and the reason in `error` where
    // that fails.
    static std::unique_ptr<TemporaryPicture> Write(std::string_view bytes, std::string& error);
    // Removes the file.
    ~TemporaryPicture();
    TemporaryPicture(const TemporaryPicture&) = delete;
    TemporaryPicture& operator=(const TemporaryPicture&) = delete;

    // UTF-8, for the encoder's argument list.
    const std::string& Path() const { return m_utf8; }

private:
    explicit TemporaryPicture(std::filesystem::path path);

    std::filesystem::path m_path;
    std::string m_utf8;
};

// Removes every temporary picture still there, for an exit handler, where
// the run's own stack never unwinds. Their owners' ends remove nothing more.
void RemoveEveryTemporaryPicture();

} // namespace vellomar
