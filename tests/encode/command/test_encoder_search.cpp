// The encoder found along the PATH when no location is set.
#include "CommandLine.h"
#include "EncoderSearch.h"
#include "TextHelpers.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// The character between PATH entries differs by platform, because a colon is part of a Windows
// drive path.
constexpr const char* kSeparator = ";";
#else
constexpr const char* kSeparator = ":";
#endif

class EncoderSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("vellomar-search-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A folder holding an encoder that may be run, or one that may not.
    std::string Folder(const std::string& name, bool runnable = true) {
        const fs::path folder = m_dir / name;
        fs::create_directories(folder);
        const fs::path encoder = folder / fs::u8path(kEncoderFileName);
        // The temporary stream is closed at the end of the statement, so the file exists before
        // its permissions are set.
        std::ofstream(encoder) << "#!/bin/sh\n";
        // The given permissions replace the old ones. Without the execute bit the file is there
        // and readable but may not be run.
        fs::permissions(encoder,
                        runnable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
        return TextOf(folder);
    }
    std::string EncoderIn(const std::string& folder) const {
        return TextOf(fs::u8path(folder) / fs::u8path(kEncoderFileName));
    }

    fs::path m_dir;
};

TEST_F(EncoderSearchTest, TheFirstFolderThatHoldsTheEncoderWins) {
    const std::string first = Folder("first"), second = Folder("second");
    const std::string empty = TextOf(m_dir / "empty");
    fs::create_directory(empty);
    // The empty folder comes first and is passed over. The next line swaps the two others, which
    // shows that the order decides and not the name.
    EXPECT_EQ(EncoderOnPath(empty + kSeparator + first + kSeparator + second), EncoderIn(first));
    EXPECT_EQ(EncoderOnPath(second + kSeparator + first), EncoderIn(second));
    EXPECT_EQ(EncoderOnPath(empty), "");
    EXPECT_EQ(EncoderOnPath(""), "");
}

// A relative or empty entry is the current folder for a shell: never searched.
TEST_F(EncoderSearchTest, OnlyAbsoluteFoldersAreSearched) {
    const std::string there = Folder("there");
    // The current folder belongs to the whole process, so it is kept and put back at the end,
    // before TearDown removes the folder.
    const fs::path before = fs::current_path();
    // The encoder now lies in the current folder, so a search that followed "." or an empty entry
    // would find it.
    fs::current_path(there);
    EXPECT_EQ(EncoderOnPath(std::string(kSeparator) + "." + kSeparator), "");
    EXPECT_EQ(EncoderOnPath(std::string("relative") + kSeparator + there), EncoderIn(there));
    fs::current_path(before);
}

TEST_F(EncoderSearchTest, AFolderOfThatNameIsNoEncoder) {
    // A folder bears the encoder's name and comes first in the path; the search has to go on to
    // the real file.
    fs::create_directories(m_dir / "odd" / fs::u8path(kEncoderFileName));
    const std::string good = Folder("good");
    EXPECT_EQ(EncoderOnPath(TextOf(m_dir / "odd") + kSeparator + good), EncoderIn(good));
}

#ifndef _WIN32
// Left out on Windows, where files have no execute bit to take away.
TEST_F(EncoderSearchTest, AFileThatMayNotBeRunIsPassedOver) {
    const std::string locked = Folder("locked", false), good = Folder("good");
    EXPECT_EQ(EncoderOnPath(locked + kSeparator + good), EncoderIn(good));
    EXPECT_EQ(EncoderOnPath(locked), "");
}
#endif

} // namespace
