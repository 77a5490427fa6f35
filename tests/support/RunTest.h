#pragma once

// A batch run in a folder of its own: the host double with the fake encoder
// as its encoder, and WAVs written into the folder by name.

#include "RunHostDouble.h"
#include "WavWriter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace vellomar::testing {

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* fake = std::getenv("VELLOMAR_FAKE_LAME");
        ASSERT_NE(fake, nullptr) << "VELLOMAR_FAKE_LAME names the fake encoder";
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir =
            std::filesystem::temp_directory_path() / ("vellomar-" + std::string(test->test_suite_name()) +
                                                      "-" + std::to_string(::getpid()) + "-" + test->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        host.settings.Location = fake;
    }
    void TearDown() override {
        unsetenv("FAKE_LAME_MODE");
        unsetenv("FAKE_LAME_GATE");
        std::filesystem::remove_all(m_dir);
    }

    // A file of the test's folder, whether it exists or not.
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // A short silent WAV written there; the fake encoder writes an MP3 of
    // silence as long as it.
    std::string Wav(const std::string& name, double seconds = 0.1) {
        const std::string path = Path(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(WriteSilentWav(path, seconds, 8000, 1)) << path;
        return path;
    }

    RunHostDouble host;
    std::filesystem::path m_dir;
};

} // namespace vellomar::testing
