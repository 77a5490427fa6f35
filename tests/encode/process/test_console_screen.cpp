/*
 * Feeds recorded and made-up console bytes to a ConsoleScreen and compares the lines it then shows
 * with those a terminal would leave visible. Cases sit in tables, and a loop gives each case a
 * fresh screen, because cursor position and unfinished sequences carry over from one Feed to the
 * next. Lines are numbered from 0 and keep their number when older ones are dropped at the front,
 * which the tests on changed lines rely on. The LameProgressTest tests work on finished lines
 * instead: one picks the message that explains a failure, the other reads the percentage of a
 * progress line.
 */
#include "ConsoleScreen.h"
#include "LameProgress.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using vellomar::ConsoleScreen;
using vellomar::LameProgressPercent;
using Lines = std::vector<std::string>;

namespace {

// Output of /usr/bin/lame 3.100 on a 3 s stereo tone, standard output and
// error into one pipe, as the program reads them.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(LAME_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that cannot be opened also ends up as an empty string, so this check names the
    // recording at fault. The test goes on after it and fails again on the lines.
    EXPECT_FALSE(bytes.str().empty()) << name;
    return bytes.str();
}

// All chunks go to one screen in order, so a sequence or character cut at a chunk border is
// completed by the next chunk.
Lines Screen(const std::vector<std::string>& chunks) {
    ConsoleScreen screen;
    for (const std::string& chunk : chunks)
        screen.Feed(chunk);
    return screen.Lines();
}

// This and kRule must stay above the tables that copy them: objects at namespace scope in one file
// are initialised in the order they are written.
const std::string kFrameHeader = "    Frame          |  CPU time/estim | REAL time/estim | play/CPU |    ETA";
const std::string kRule = "-------------------------------------------------------------------------------";

struct RecordedCase {
    const char* file;
    Lines expected;
    const char* lastLine;
};

// Both encoding cases expect a single progress line, the final 116/116, because the display is
// redrawn in place. The option error expects its message alone.
const RecordedCase kRecorded[] = {
    {"lame-3.100-cbr.out",
     {
         "LAME 3.100 64bits (http://lame.sf.net)",
         "Using polyphase lowpass filter, transition band: 16538 Hz - 17071 Hz",
         "Encoding tone.wav to tone.mp3",
         "Encoding as 44.1 kHz j-stereo MPEG-1 Layer III (11x) 128 kbps qval=3",
         kFrameHeader,
         "   116/116   (100%)|    0:00/    0:00|    0:00/    0:00|   84.440x|    0:00",
         kRule,
         "   kbps        MS  %     long switch short %",
         "  128.0      100.0        97.4   1.7   0.9",
         "Writing LAME Tag...done",
         "ReplayGain: -11.3dB",
     },
     "ReplayGain: -11.3dB"},
    {"lame-3.100-voice.out", {"lame: unrecognized option --voice"}, "lame: unrecognized option --voice"},
    {"lame-3.100-vbr.out",
     {
         "LAME 3.100 64bits (http://lame.sf.net)",
         "Using polyphase lowpass filter, transition band: 18671 Hz - 19205 Hz",
         "Encoding tone.wav to tone.mp3",
         "Encoding as 44.1 kHz j-stereo MPEG-1 Layer III VBR(q=2)",
         kFrameHeader,
         "   116/116   (100%)|    0:00/    0:00|    0:00/    0:00|   111.12x|    0:00",
         " 32 [  0]",
         " 40 [  0]",
         " 48 [  0]",
         " 56 [  0]",
         " 64 [  0]",
         " 80 [ 49] ******************************************************",
         " 96 [ 63] *********************************************************************",
         "112 [  2] ***",
         "128 [  1] **",
         "160 [  0]",
         "192 [  0]",
         "224 [  0]",
         "256 [  1] **",
         "320 [  0]",
         kRule,
         "   kbps        MS  %     long switch short %",
         "   91.2      100.0        97.4   1.7   0.9",
         "Writing LAME Tag...done",
         "ReplayGain: -11.8dB",
     },
     "ReplayGain: -11.8dB"},
};

TEST(ConsoleScreenTest, RecordedLameOutputReadsAsOnATerminal) {
    for (const RecordedCase& c : kRecorded) {
        SCOPED_TRACE(c.file);
        const std::string bytes = Fixture(c.file);
        ConsoleScreen whole;
        whole.Feed(bytes);
        EXPECT_EQ(whole.Lines(), c.expected);
        EXPECT_EQ(whole.LastNonEmptyLine(), c.lastLine);

        // Split in two at every byte, and fed one byte at a time: the same screen.
        for (std::size_t at = 1; at < bytes.size(); ++at) {
            // A new screen for each split, since lines and cursor left by the previous one would
            // mix into the result.
            ConsoleScreen split;
            split.Feed(std::string_view(bytes).substr(0, at));
            split.Feed(std::string_view(bytes).substr(at));
            // ASSERT leaves the test at the first bad split, so one defect doesn't print a failure
            // for each of the remaining positions.
            ASSERT_EQ(split.Lines(), c.expected) << "split at byte " << at;
        }
        ConsoleScreen trickle;
        for (const char byte : bytes)
            trickle.Feed(std::string_view(&byte, 1));
        EXPECT_EQ(trickle.Lines(), c.expected);
    }
}

struct SyntheticCase {
    const char* what;
    // The borders between chunks are part of the case: "one\r" followed by "\n" must give the same
    // line as both in one chunk.
    std::vector<std::string> chunks;
    Lines expected;
};

// Expected lines follow from the cursor. In "abcdef\rab" it stands on column 2, counted from 0, so
// erasing to the start blanks columns 0 to 2 and leaves "   def". In "aaaa\nbbbb\ncc" it is also
// on column 2; two lines up, X replaces the third a. Some literals are cut in two because a hex
// escape takes in all hex digits that follow, so "\x1b" and "7" must be separate. The text with a
// zero byte gets its length, 6, or it would end at that byte.
const SyntheticCase kSynthetic[] = {
    {"line feed ending the output makes no empty line", {"a\n\nb\n"}, {"a", "", "b"}},
    {"output without a final line feed", {"a\nb"}, {"a", "b"}},
    {"carriage return overwrites in place, nothing erased", {"abcdef\rxy\n"}, {"xycdef"}},
    {"progress counted up in place", {"  5%", "\r 50%", "\r100%\n"}, {"100%"}},
    {"carriage return and line feed in separate chunks", {"one\r", "\ntwo\r", "\n"}, {"one", "two"}},
    {"backspace steps back, not past the start", {"abc\bX\n\b\bY"}, {"abX", "Y"}},
    {"tab moves to the next stop of 8", {"a\tb\n"}, {"a       b"}},
    {"cursor up then rewrite", {"one\ntwo\nthree\x1b[1A\rTWO"}, {"one", "TWO", "three"}},
    {"cursor up by a count, column kept", {"aaaa\nbbbb\ncc\x1b[2AX"}, {"aaXa", "bbbb", "cc"}},
    {"cursor up 0 moves one line", {"a\nb\x1b[0A\rX"}, {"X", "b"}},
    {"cursor up stops at the first line", {"a\nb\x1b[9A\rX"}, {"X", "b"}},
    {"erase to the end", {"abcdef\rab\x1b[K\n"}, {"ab"}},
    {"erase to the end, explicit 0", {"abcdef\rab\x1b[0K\n"}, {"ab"}},
    {"erase to the start, cursor included", {"abcdef\rab\x1b[1K\n"}, {"   def"}},
    {"erase the whole line keeps the column", {"abcdef\rab\x1b[2Kz\n"}, {"  z"}},
    {"erased last line is no line", {"keep\nabc\r\x1b[2K"}, {"keep"}},
    {"escape split at every byte", {"ab\x1b", "[", "3", "1", "m", "c\n"}, {"abc"}},
    {"sequence split between the two cursor-up halves", {"one\ntwo\x1b", "[A\rONE"}, {"ONE", "two"}},
    {"colour sequences dropped", {"\x1b[1;31mred\x1b[0m plain\n"}, {"red plain"}},
    {"private sequences dropped, not read as cursor up", {"a\nb\x1b[?1A\x1b[?25l\rX\n"}, {"a", "X"}},
    {"other CSI finals dropped", {"ab\x1b[10D\x1b[2Jc\n"}, {"abc"}},
    {"CSI with an intermediate byte dropped", {"a\x1b[1 qb\n"}, {"ab"}},
    {"OSC ended by bell dropped", {"\x1b]0;window title\x07text\n"}, {"text"}},
    {"OSC ended by ESC backslash, split inside", {"\x1b]2;ti", "tle\x1b", "\\text\n"}, {"text"}},
    {"device control string dropped", {"\x1bPq#0;2;0;0;0\x1b\\x\n"}, {"x"}},
    {"two-byte and intermediate ESC sequences dropped",
     {"\x1b"
      "7sa\x1b"
      "8ve\x1b(B\x1b=\n"},
     {"save"}},
    {"cancel ends a sequence; what follows is text",
     {"\x1b[1\x18"
      "A\n"},
     {"A"}},
    {"controls inside a sequence still act", {"abc\x1b[\rK\n"}, {""}},
    {"other control characters show nothing",
     {std::string("a\x07\x00\x7f"
                  "b\n",
                  6)},
     {"ab"}},
    {"UTF-8 character split across chunks",
     {"D\xC2", "\xB4Oh \xE2", "\x82", "\xAC\n"},
     {"D\xC2\xB4Oh \xE2\x82\xAC"}},
    {"columns count characters, not bytes", {"\xC3\xA9t\xC3\xA9\rE\n"}, {"Et\xC3\xA9"}},
    {"malformed UTF-8 shows the replacement character",
     {"a\xFF"
      "b\xC3"
      "c\xE2\x82\n\xC0\xAF\xED\xA0\x80"},
     {"a\xEF\xBF\xBD"
      "b\xEF\xBF\xBD"
      "c\xEF\xBF\xBD",
      "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
    {"escape breaking off a UTF-8 character", {"x\xC3", "\x1b[Ky\n"}, {"x\xEF\xBF\xBDy"}},
};

TEST(ConsoleScreenTest, SyntheticChunksGiveTheVisibleLines) {
    for (const SyntheticCase& c : kSynthetic) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Screen(c.chunks), c.expected);
    }
}

TEST(ConsoleScreenTest, OverlongLineWrapsLikeATerminal) {
    // Three characters more than a line holds: the first kMaxColumns fill one line and the
    // remaining three start the next, with nothing cut off.
    const std::string overlong(ConsoleScreen::kMaxColumns + 3, 'x');
    EXPECT_EQ(Screen({overlong + "\n"}), (Lines{std::string(ConsoleScreen::kMaxColumns, 'x'), "xxx"}));
}

TEST(ConsoleScreenTest, KeepsOnlyTheNewestLines) {
    ConsoleScreen screen(3);
    screen.Feed("1\n2\n3\n4\n5\n");
    EXPECT_EQ(screen.FirstLine(), 3u);
    EXPECT_EQ(screen.EndLine(), 5u);
    EXPECT_EQ(screen.Lines(), (Lines{"4", "5"}));
    EXPECT_EQ(screen.Line(2), "");
    // Cursor-up reaches no further back than what is kept.
    screen.Feed("\x1b[9A\rX");
    EXPECT_EQ(screen.Lines(), (Lines{"X", "5"}));
}

struct ChangeCase {
    const char* what;
    std::string before;
    std::string after;
    std::uint64_t firstChanged;
    // One past the last line, and it can shrink: "a\nb" ends at 2, but once "b" is erased the
    // cursor line is empty and the end is 1.
    std::uint64_t end;
};

// After "before" has been looked at, "after" changes lines from firstChanged on.
const ChangeCase kChanges[] = {
    {"nothing new", "a\nb\n", "", 2, 2},
    {"a line added", "a\nb\n", "c\n", 2, 3},
    {"last line rewritten in place", "a\nb\n50%", "\r60%", 2, 3},
    {"line three up rewritten", "head\nprogress\nx\ny\nz", "\x1b[3A\rPROGRESS", 1, 5},
    {"lame's progress update", "h\n   0/9 ( 0%)|\r\nhist\x1b[K\x1b[A", "\r   9/9 (99%)|\nhist\x1b[K", 1, 3},
    {"empty line fed becomes a line", "a\n", "\n", 1, 2},
    {"erased last line is gone", "a\nb", "\r\x1b[K", 1, 1},
    {"escape sequence only", "a\nb\n", "\x1b[1;31m", 2, 2},
};

TEST(ConsoleScreenTest, TellsWhichLinesChangedSinceTheLastLook) {
    for (const ChangeCase& c : kChanges) {
        SCOPED_TRACE(c.what);
        ConsoleScreen screen;
        screen.Feed(c.before);
        // The first look reports everything as new. It also sets the mark against which the next
        // look is measured, so it must come before the second Feed.
        EXPECT_EQ(screen.TakeFirstChanged(), 0u);
        screen.Feed(c.after);
        EXPECT_EQ(screen.TakeFirstChanged(), c.firstChanged);
        EXPECT_EQ(screen.EndLine(), c.end);
        EXPECT_EQ(screen.TakeFirstChanged(), c.end) << "a second look sees nothing new";
    }
}

TEST(ConsoleScreenTest, LinesDroppedAtTheFrontAreNotReportedAsChanged) {
    ConsoleScreen screen(3);
    screen.Feed("1\n2\n");
    EXPECT_EQ(screen.TakeFirstChanged(), 0u);
    screen.Feed("3\n4\n5\n");
    EXPECT_EQ(screen.FirstLine(), 3u);
    EXPECT_EQ(screen.TakeFirstChanged(), 3u);
}

struct LastLineCase {
    const char* what;
    std::string output;
    const char* expected;
};

// Blanks around the text are cut off, and a line of blanks or tabs counts as empty. The choice
// goes by position on the screen and not by the cursor: with the cursor moved up to "err", the
// line "hist" below it is still the last.
const LastLineCase kLastLines[] = {
    {"nothing", "", ""},
    {"blank lines after the message", "Error: disk full\n\n   \n", "Error: disk full"},
    {"padded and erased", "  padded  \x1b[K\n", "padded"},
    {"progress display left above the cursor", "err\nhist\x1b[K\x1b[A\r", "hist"},
    {"only blanks", "   \n\t\n", ""},
};

TEST(ConsoleScreenTest, LastNonEmptyLine) {
    for (const LastLineCase& c : kLastLines) {
        SCOPED_TRACE(c.what);
        ConsoleScreen screen;
        screen.Feed(c.output);
        EXPECT_EQ(screen.LastNonEmptyLine(), c.expected);
    }
}

struct ProgressCase {
    std::string line;
    // No value means that the line is not a progress line, which differs from a progress line at 0
    // percent.
    std::optional<int> percent;
};

// A percentage counts only after a frame count with a slash, up to 100, and with a bar behind the
// bracket. So "(50%)|", "12/34 (101%)|" and "12/34 (5%)" give nothing, while the first line gives
// 0 although its total is still blank.
const ProgressCase kProgress[] = {
    {"     0/       ( 0%)|    0:00/     :  |    0:00/     :  |         x|     :", 0},
    {"   100/116    (86%)|    0:00/    0:00|    0:00/    0:00|   83.544x|    0:00", 86},
    {"   116/116   (100%)|    0:00/    0:00|    0:00/    0:00|   84.440x|    0:00", 100},
    {kFrameHeader, std::nullopt},
    {"Encoding as 44.1 kHz j-stereo MPEG-1 Layer III (11x) 128 kbps qval=3", std::nullopt},
    {" 80 [ 49] ******", std::nullopt},
    {"(50%)|", std::nullopt},
    {"12/34 (101%)|", std::nullopt},
    {"12/34 (5%)", std::nullopt},
    {"", std::nullopt},
};

TEST(LameProgressTest, TheTellingLineNamesTheProblem) {
    // The earliest line that tells of a problem wins over later ones, as with the channel count
    // before "Can't init infile". Banner, settings and plain progress lines are passed over, and
    // an empty result means that no line explains anything.
    const struct {
        std::vector<std::string> lines;
        std::string telling;
    } cases[] = {
        {{"Unsupported number of channels: 6", "Can't init infile 'six.wav'"},
         "Unsupported number of channels: 6"},
        {{"LAME 3.100 64bits (http://lame.sf.net)", "  lame: unrecognized option --voice  "},
         "lame: unrecognized option --voice"},
        {{"Could not find \"x.wav\".", "Can't init infile 'x.wav'"}, "Could not find \"x.wav\"."},
        {{"fake-lame: Error writing the output file"}, "fake-lame: Error writing the output file"},
        // Written over the progress display: the display's part is no reason.
        {{"0.0           Error writing mp3 output"}, "Error writing mp3 output"},
        {{"  3000/5168   (58%)|    0:01/    0:02|    0:01/    0:02|   40.231x|    0:00 Error writing mp3 output"},
         "Error writing mp3 output"},
        {{"LAME 3.100 64bits (http://lame.sf.net)", "Encoding as 44.1 kHz j-stereo MPEG-1 Layer III",
          "   100/116    (86%)|    0:00/    0:00|    0:00/    0:00|   83.544x|    0:00"},
         ""},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vellomar::TellingLine(c.lines), c.telling);
}

TEST(LameProgressTest, PercentFromAProgressLine) {
    for (const ProgressCase& c : kProgress) {
        SCOPED_TRACE(c.line);
        // Comparing the optionals covers both kinds of row at once: a missing value equals only a
        // missing value, not 0.
        EXPECT_EQ(LameProgressPercent(c.line), c.percent);
    }
}

} // namespace
