// Reading a file through our own buffer: every byte where it lies in the
// file, whatever the order and size of the reads.
#include "BufferedFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFileBytes = 1000;

unsigned char ByteAt(std::uint64_t offset) {
    return static_cast<unsigned char>(offset * 7 % 251);
}

class BufferedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("vellomar-buffered-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(m_dir);
        m_path = (m_dir / "bytes.bin").string();
        std::ofstream out(m_dir / "bytes.bin", std::ios::binary);
        for (std::size_t i = 0; i < kFileBytes; ++i)
            out.put(static_cast<char>(ByteAt(i)));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
    std::string m_path;
};

// Reads in the order given, on one file with a buffer of 64 bytes: within
// the buffer, across its edge, larger than it, backwards, at and past the end.
TEST_F(BufferedFileTest, EveryReadGetsTheBytesAtItsOffset) {
    const struct {
        std::uint64_t offset;
        std::size_t bytes;
        std::size_t expected; // what the file holds of it
    } reads[] = {
        {0, 12, 12},    {12, 8, 8},   {60, 10, 10},    {5, 3, 3},       {100, 64, 64},
        {90, 200, 200}, {999, 1, 1},  {872, 128, 128}, {0, 1000, 1000}, {990, 20, 10},
        {1000, 4, 0},   {5000, 4, 0}, {500, 0, 0},     {936, 64, 64},   {0, 64, 64},
    };
    BufferedFile file(m_path, 64);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), kFileBytes);
    for (const auto& read : reads) {
        SCOPED_TRACE(::testing::Message() << "offset " << read.offset << ", " << read.bytes << " bytes");
        std::vector<unsigned char> got(read.bytes + 1, 0xEE);
        EXPECT_EQ(file.ReadAt(read.offset, got.data(), read.bytes), read.expected);
        for (std::size_t i = 0; i < read.expected; ++i)
            ASSERT_EQ(got[i], ByteAt(read.offset + i)) << "byte " << i;
        EXPECT_EQ(got[read.expected], 0xEE) << "written past what was read";
    }
    EXPECT_FALSE(file.Failed());
}

TEST_F(BufferedFileTest, AStreamReaderSeeksAndReadsOn) {
    BufferedFile file(m_path, 64);
    ASSERT_TRUE(file.IsOpen());
    unsigned char byte = 0;
    // The end first, as a decoder looking for a tag there does.
    ASSERT_TRUE(file.Seek(-128, SEEK_END));
    EXPECT_EQ(file.Position(), kFileBytes - 128);
    ASSERT_EQ(file.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, ByteAt(kFileBytes - 128));
    EXPECT_EQ(file.Position(), kFileBytes - 127);
    ASSERT_TRUE(file.Seek(10, SEEK_CUR));
    ASSERT_EQ(file.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, ByteAt(kFileBytes - 117));
    ASSERT_TRUE(file.Seek(0, SEEK_SET));
    std::vector<unsigned char> all(kFileBytes + 10);
    std::size_t done = 0;
    while (const std::size_t got = file.Read(all.data() + done, 37))
        done += got;
    EXPECT_EQ(done, kFileBytes);
    for (std::size_t i = 0; i < kFileBytes; ++i)
        ASSERT_EQ(all[i], ByteAt(i)) << "byte " << i;
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    // Not before the start: the position stays.
    EXPECT_FALSE(file.Seek(-1, SEEK_SET));
    EXPECT_FALSE(file.Seek(-1001, SEEK_END));
    EXPECT_EQ(file.Position(), kFileBytes);
    // Past the end is a place like any, with nothing to read there.
    EXPECT_TRUE(file.Seek(5, SEEK_END));
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_FALSE(file.Failed());
}

TEST_F(BufferedFileTest, AFileThatCannotBeOpenedSaysWhy) {
    errno = 0;
    BufferedFile file((m_dir / "missing.bin").string());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(file.IsOpen());
    unsigned char byte = 0;
    EXPECT_EQ(file.ReadAt(0, &byte, 1), 0u);
    EXPECT_EQ(file.Read(&byte, 1), 0u);
}

TEST_F(BufferedFileTest, AnEmptyFileHoldsNothing) {
    const std::string empty = (m_dir / "empty.bin").string();
    std::ofstream{m_dir / "empty.bin"};
    BufferedFile file(empty, 64);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 0u);
    unsigned char byte = 0;
    EXPECT_EQ(file.ReadAt(0, &byte, 1), 0u);
    EXPECT_FALSE(file.Failed());
}

} // namespace
