/*
 * Tests the two steps a cover goes through before an encoder gets it: the check of its signature
 * and size, and the temporary file that holds its bytes. The file tests point the system's
 * temporary folder at a path of their own, so they can see where files appear and that they go
 * with their holder. That setting belongs to the whole process and is put back when its guard
 * ends.
 */
#include "CoverPicture.h"
#include "EncodeMessages.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

// Pads with zero bytes up to the size, so a row can set signature and length apart; a size below
// the start's length would cut it.
std::string Bytes(std::string_view start, std::size_t size) {
    std::string bytes(start);
    bytes.resize(size, '\0');
    return bytes;
}

// Points the system's temporary folder elsewhere while it lives.
class TemporaryFolderSetting {
public:
    explicit TemporaryFolderSetting(const std::string& folder) {
        const char* old = std::getenv(kName);
        if (old)
            m_old = old;
        Set(folder.c_str());
    }
    ~TemporaryFolderSetting() { Set(m_old ? m_old->c_str() : nullptr); }

private:
#ifdef _WIN32
    static constexpr const char* kName = "TMP";
    // On Windows an empty value removes the variable, so null and "" do the same here.
    static void Set(const char* value) {
        ::_putenv_s(kName, value ? value : "");
    }
#else
    static constexpr const char* kName = "TMPDIR";
    static void Set(const char* value) {
        if (value)
            ::setenv(kName, value, 1);
        else
            ::unsetenv(kName);
    }
#endif
    // Empty when the variable was not set; the destructor then removes it instead of leaving an
    // empty value behind.
    std::optional<std::string> m_old;
};

} // namespace

// What lame 3.100 takes through --ti: its signature test, byte for byte.
TEST(CoverPicture, RefusedAsTheEncoderRefuses) {
    // A signature needs at least one byte after it: two bytes of JPEG are refused, three are
    // taken. The size limit is inclusive, so 100 of 100 passes and 101 gets the size reason.
    const struct {
        const char* name;
        std::string bytes;
        std::size_t most;
        const char* refusal; // nullptr: taken
    } cases[] = {
        {"jpeg", Bytes("\xFF\xD8", 3), 100, nullptr},
        {"jpeg signature alone", Bytes("\xFF\xD8", 2), 100, kPictureFormatReason},
        {"png", Bytes("\x89PNG", 5), 100, nullptr},
        {"png signature alone", Bytes("\x89PNG", 4), 100, kPictureFormatReason},
        {"gif", Bytes("GIF89a", 6), 100, nullptr},
        {"gif signature alone", Bytes("GIF8", 4), 100, kPictureFormatReason},
        {"bmp", Bytes("BM", 50), 100, kPictureFormatReason},
        {"webp", Bytes("RIFF\0\0\0\0WEBP", 50), 100, kPictureFormatReason},
        {"nothing", "", 100, kPictureFormatReason},
        {"as large as a tag holds", Bytes("\xFF\xD8", 100), 100, nullptr},
        {"larger than a tag holds", Bytes("\xFF\xD8", 101), 100, kPictureSizeReason},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> refusal = PictureRefusal(c.bytes, c.most);
        if (c.refusal)
            EXPECT_EQ(refusal, std::optional<std::string>(c.refusal));
        else
            EXPECT_EQ(refusal, std::nullopt);
    }
}

TEST(CoverPicture, TemporaryFileHoldsTheBytesUntilItsHolderGoes) {
    const fs::path folder = fs::temp_directory_path() / "vellomar-cover-test";
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
        // Declared before the pictures, so it is destroyed after them.
        const TemporaryFolderSetting setting(folder.string());
        std::string bytes = Bytes("\xFF\xD8", 70000);
        bytes[5000] = '\x1A'; // the end of text in a file read as text on Windows
        // Text mode on Windows would write this as two bytes, CR and LF.
        bytes[6000] = '\n';
        std::string error;
        std::unique_ptr<TemporaryPicture> one = TemporaryPicture::Write(bytes, error);
        std::unique_ptr<TemporaryPicture> two = TemporaryPicture::Write(bytes, error);
        ASSERT_TRUE(one && two) << error;
        EXPECT_NE(one->Path(), two->Path());
        const fs::path path = fs::u8path(one->Path());
        EXPECT_EQ(path.parent_path(), folder);
        std::ifstream file(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), bytes);
        // Windows does not delete a file that is still open here.
        file.close();
        one.reset();
        EXPECT_FALSE(fs::exists(path));
        EXPECT_TRUE(fs::exists(fs::u8path(two->Path())));
    }
    // The second file went when its holder left the block.
    EXPECT_TRUE(fs::is_empty(folder));
    fs::remove_all(folder);
}

TEST(CoverPicture, NoTemporaryFolderGivesAReasonAndNoFile) {
    const fs::path missing = fs::temp_directory_path() / "vellomar-cover-test-missing";
    fs::remove_all(missing);
    // The path above has to be worked out first: once the variable names a missing folder,
    // temp_directory_path throws.
    const TemporaryFolderSetting setting(missing.string());
    std::string error;
    EXPECT_EQ(TemporaryPicture::Write(Bytes("\xFF\xD8", 10), error), nullptr);
    // Found at position 0 means the error starts with the fixed words.
    EXPECT_EQ(error.rfind(PictureNotWrittenReason(""), 0), 0u) << error;
    EXPECT_GT(error.size(), PictureNotWrittenReason("").size()) << "the system's reason follows";
    EXPECT_FALSE(fs::exists(missing));
}
