// The decision to delete a source, guard by guard.
#include "EncodeMessages.h"
#include "SourceDeletion.h"

#include <gtest/gtest.h>
#include <string>

using namespace vellomar;

namespace {

// Device and inode are the same for each stamp, so two stamps of different sizes describe one file
// whose contents changed, not another file.
FileStamp Stamp(std::uintmax_t size) {
    FileStamp stamp;
    stamp.Exists = true;
    stamp.Size = size;
    stamp.Device = 1;
    stamp.Inode = 2;
    return stamp;
}

// Rows two to six each break one guard. The last breaks two, and its empty reason shows the order:
// with the setting off, a changed WAV is not worth a message.
TEST(SourceDeletion, AWavGoesOnlyWhenEveryGuardAllowsIt) {
    const struct {
        const char* what;
        bool setting;
        bool proved;
        const char* source;
        std::uintmax_t sizeNow; // at the start it had 100 bytes
        bool deleted;
        const char* reason;
    } cases[] = {
        {"every guard passes", true, true, "/m/a.wav", 100, true, ""},
        {"the setting is off", false, true, "/m/a.wav", 100, false, ""},
        {"a FLAC original", true, true, "/m/a.flac", 100, false, ""},
        {"an AIFF original", true, true, "/m/a.aiff", 100, false, ""},
        {"no MP3 proved", true, false, "/m/a.wav", 100, false, ""},
        {"the WAV changed", true, true, "/m/a.wav", 101, false, kWavChangedReason},
        {"a WAV that changed, setting off", false, true, "/m/a.wav", 101, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stamp from the start comes before the one taken now: 100 against 101 is a changed
        // WAV.
        const SourceDecision decision =
            DecideSourceDeletion({c.setting, c.proved, c.source, Stamp(100), Stamp(c.sizeNow)});
        EXPECT_EQ(decision.Delete, c.deleted);
        EXPECT_EQ(decision.KeepReason, c.reason);
    }
}

// A default stamp stands for the vanished file. It must count as a change, with the reason given.
TEST(SourceDeletion, ASourceGoneMeanwhileIsNoUnchangedWav) {
    const SourceDecision decision = DecideSourceDeletion({true, true, "/m/a.wav", Stamp(100), FileStamp{}});
    EXPECT_FALSE(decision.Delete);
    EXPECT_EQ(decision.KeepReason, kWavChangedReason);
}

} // namespace
