/*
 * Pins down the text rules that turn a WAV path into an MP3 path, a list entry, a title and an
 * artist. The first three tests cover the helpers for searching, cutting and swapping an
 * extension; the rest run whole paths through the functions that derive names. Everything here
 * works on strings: the tests create no files, and the separator is passed in wherever a path is
 * split, so Windows and POSIX paths are both checked on one system. The tables are walked with
 * EXPECT_EQ, which is not fatal, so one failing row does not hide those after it.
 */
#include "NameRules.h"

#include <gtest/gtest.h>

using namespace vellomar;

// Positions count from 1, which leaves 0 free to mean not found. In "A - B - C.wav" the second " -
// " starts at the sixth character, hence 6. A match that ends the string gives 0 as well: "x - "
// yields 0 while "x - y" yields 2.
TEST(LastPos, FindsTheLastOccurrenceThatIsNotAtTheVeryEnd) {
    const struct {
        const char* sub;
        const char* s;
        int expected;
    } cases[] = {
        {".", "a.b", 2},
        {".", "ab.", 0},
        {".", "", 0},
        {".", "a.b.c", 4},
        {" - ", "A - B - C.wav", 6},
        {" - ", "x - ", 0},
        {" - ", "x - y", 2},
        {"\\", "C:\\a\\b", 5},
        {"ab", "ab", 0},
        {"ab", "abx", 1},
        {"ab", "xab", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastPos(c.sub, c.s), c.expected) << c.sub << " in " << c.s;
}

// The index is 1-based, and arguments out of range are clamped rather than rejected. An index
// below 1 starts at the first character without shortening the count, so -5 with 2 gives "ab". An
// index past the end, or a count of 0 or less, gives empty text. A count that is too large stops
// at the end, so 4 with 100 gives "def".
TEST(SubText, ClampsLikeTheStringCopyItReplaces) {
    const struct {
        const char* s;
        int index, count;
        const char* expected;
    } cases[] = {
        {"abcdef", 2, 3, "bcd"},   {"abcdef", 0, 2, "ab"}, {"abcdef", -5, 2, "ab"},
        {"abcdef", 7, 1, ""},      {"abcdef", 6, 1, "f"},  {"abcdef", 3, -1, ""},
        {"abcdef", 4, 100, "def"}, {"", 1, 1, ""},         {"abcdef", 1, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubText(c.s, c.index, c.count), c.expected) << c.s << " " << c.index << " " << c.count;
}

// A dot counts as the start of an extension when it stands after the last separator, so the dot in
// "dir.old" is left alone and ".mp3" is appended to "file". With several dots in the file name
// just the last part goes: "a.b.wav" becomes "a.b.mp3".
TEST(ReplaceExtension, ChangesOnlyTheFileNamesExtension) {
    const struct {
        const char* s;
        // Decides how the path is read: with '/', the colon in "a:b" is an ordinary character of
        // the name.
        char sep;
        const char* expected;
    } cases[] = {
        {"C:\\dir.old\\file", '\\', "C:\\dir.old\\file.mp3"},
        {"C:\\Music\\Band - Song.wav", '\\', "C:\\Music\\Band - Song.mp3"},
        {"C:file", '\\', "C:file.mp3"},
        {"C:\\x\\a.b.wav", '\\', "C:\\x\\a.b.mp3"},
        {"/dir.old/file", '/', "/dir.old/file.mp3"},
        {"/music/Band - Song.wav", '/', "/music/Band - Song.mp3"},
        {"/music/x.WAV", '/', "/music/x.mp3"},
        {"/music/a:b", '/', "/music/a:b.mp3"},
        {"/music/a:b.wav", '/', "/music/a:b.mp3"},
        {"noext", '/', "noext.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceExtension(c.s, ".mp3", c.sep), c.expected) << c.s;
}

// One path and the four texts expected from it. The entries below fill the fields by position, so
// a new field or a changed order has to be carried through to each of them.
struct NameCase {
    const char* name;
    const char* wav;
    // Empty puts the MP3 beside its WAV.
    const char* mp3Dir;
    char sep;
    const char* output;
    // The WAV's own path with the extension swapped. It does not depend on mp3Dir: with "D:\Out"
    // as the output folder it still begins with "C:\Music".
    const char* listName;
    // Comes from the part after the last " - " of the file name, so "A - B - C.wav" gives "C".
    const char* title;
    // What stands before that same last " - ", so an earlier dash stays in it, as in "A - B".
    const char* artist;
};

// Test lists show the case's name rather than its bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class NameDerivation : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameDerivation, CutsEveryNameOutOfThePath) {
    const NameCase& c = GetParam();
    EXPECT_EQ(OutputPathFor(c.wav, c.mp3Dir, c.sep), c.output);
    EXPECT_EQ(ListNameFor(c.wav, c.sep), c.listName);
    // Title and artist have to split at the same dash, or a piece of the name would be lost or
    // turn up in both.
    EXPECT_EQ(TitleFromFileName(c.wav, c.sep), c.title);
    EXPECT_EQ(ArtistFromFileName(c.wav, c.sep), c.artist);
}

// Each entry runs as a test of its own, numbered by its place in the list; the case's name appears
// as the parameter's text, through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Paths, NameDerivation,
    ::testing::Values(
        // Windows paths hold verbatim with "\".
        NameCase{"WindowsIntoOutputFolder", "C:\\Music\\Band - Song.wav", "D:\\Out", '\\',
                 "D:\\Out\\Band - Song.mp3", "C:\\Music\\Band - Song.mp3", "Song", "Band"},
        NameCase{"WindowsBesideTheWav", "C:\\Music\\Band - Song.wav", "", '\\', "C:\\Music\\Band - Song.mp3",
                 "C:\\Music\\Band - Song.mp3", "Song", "Band"},
        NameCase{"WindowsTwoDashes", "C:\\Music\\A - B - C.wav", "", '\\', "C:\\Music\\A - B - C.mp3",
                 "C:\\Music\\A - B - C.mp3", "C", "A - B"},
        // No " - " in the file name: the base name is the title, never a piece
        // of the folder path; the artist is empty.
        NameCase{"WindowsNoDash", "C:\\Music\\Song.wav", "", '\\', "C:\\Music\\Song.mp3",
                 "C:\\Music\\Song.mp3", "Song", ""},
        NameCase{"WindowsDashInTheFolderOnly", "C:\\A - B\\Front_Center.wav", "", '\\',
                 "C:\\A - B\\Front_Center.mp3", "C:\\A - B\\Front_Center.mp3", "Front_Center", ""},
        // A folder that already ends in the separator doubles it.
        NameCase{"WindowsFolderEndingInSeparator", "C:\\Music\\Band - Song.wav", "D:\\Out\\", '\\',
                 "D:\\Out\\\\Band - Song.mp3", "C:\\Music\\Band - Song.mp3", "Song", "Band"},
        // The same with "/".
        NameCase{"PosixIntoOutputFolder", "/music/Band - Song.wav", "/out", '/', "/out/Band - Song.mp3",
                 "/music/Band - Song.mp3", "Song", "Band"},
        NameCase{"PosixTwoDashes", "/music/A - B - C.wav", "", '/', "/music/A - B - C.mp3",
                 "/music/A - B - C.mp3", "C", "A - B"},
        NameCase{"PosixNoDash", "/home/user/Music/Front_Center.wav", "", '/',
                 "/home/user/Music/Front_Center.mp3", "/home/user/Music/Front_Center.mp3", "Front_Center",
                 ""},
        NameCase{"PosixUpperCaseExtension", "/music/x.WAV", "/out", '/', "/out/x.mp3", "/music/x.mp3", "x",
                 ""},
        NameCase{"PosixDashInTheFolderOnly", "/music/A - B/a.b.wav", "", '/', "/music/A - B/a.b.mp3",
                 "/music/A - B/a.b.mp3", "a.b", ""},
        NameCase{"PosixNoDashNoExtension", "/dir.old/Song", "", '/', "/dir.old/Song.mp3", "/dir.old/Song.mp3",
                 "Song", ""},
        // A file without an extension in a dotted folder keeps its own name in the output folder.
        NameCase{"PosixDottedFolderNoExtension", "/dir.old/Band - Song", "/out", '/', "/out/Band - Song.mp3",
                 "/dir.old/Band - Song.mp3", "", "Band"}));

// With the separator left on the end, a file name can be appended directly. A bare name such as
// "lame" has no folder and gives empty text, not "." or a separator.
TEST(FolderOf, KeepsTheTrailingSeparator) {
    EXPECT_EQ(FolderOf("c:\\tools\\lame.exe", '\\'), "c:\\tools\\");
    EXPECT_EQ(FolderOf("/usr/bin/lame", '/'), "/usr/bin/");
    EXPECT_EQ(FolderOf("lame", '/'), "");
}

// The result keeps the added folder's own name and what lies below it, and drops what lies above.
// With "/home/u/Music/A" added, "/home/u/Music/A/B/x.wav" loses "/home/u/Music" and becomes
// "/out/A/B/x.mp3". A trailing separator on the added folder changes nothing. The folder has to
// match as a whole name: "/m/A" does not contain "/m/AB/x.wav", which therefore lands in
// "/out/x.mp3".
TEST(StructuredOutputPathFor, KeepsThePathBelowTheAddedFoldersParent) {
    const struct {
        const char* wav;
        const char* mp3Dir;
        // Empty when there is no such folder, which gives the same flat path as a folder that does
        // not contain the WAV.
        const char* added;
        char separator;
        const char* expected;
    } cases[] = {
        {"/home/u/Music/A/B/x.wav", "/out", "/home/u/Music/A", '/', "/out/A/B/x.mp3"},
        {"/home/u/Music/A/x.wav", "/out", "/home/u/Music/A", '/', "/out/A/x.mp3"},
        {"/home/u/Music/A/B/x.wav", "/out", "/home/u/Music/A/", '/', "/out/A/B/x.mp3"},
        {"/home/u/Music/A.b/C d/x.y.wav", "/out", "/home/u/Music/A.b", '/', "/out/A.b/C d/x.y.mp3"},
        // The file name follows the file-by-file rule: a name without "." keeps all of it.
        {"/m/A.b/noext", "/out", "/m/A.b", '/', "/out/A.b/noext.mp3"},
        {"/A/B/x.wav", "/out", "/", '/', "/out/A/B/x.mp3"},
        {"/A/x.wav", "/out", "/A", '/', "/out/A/x.mp3"},
        {"C:\\Music\\A\\B\\Band - Song.wav", "D:\\Out", "C:\\Music\\A", '\\',
         "D:\\Out\\A\\B\\Band - Song.mp3"},
        {"C:\\A\\x.wav", "D:\\Out", "C:\\", '\\', "D:\\Out\\A\\x.mp3"},
        // The output folder is used as it stands, as for a file added by itself.
        {"/m/A/x.wav", "/out/", "/m/A", '/', "/out//A/x.mp3"},
        // Nothing to keep: the file-by-file rule.
        {"/m/A/B/x.wav", "", "/m/A", '/', "/m/A/B/x.mp3"},
        {"/m/A/B/x.wav", "/out", "", '/', "/out/x.mp3"},
        {"/other/B/x.wav", "/out", "/m/A", '/', "/out/x.mp3"},
        {"/m/AB/x.wav", "/out", "/m/A", '/', "/out/x.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StructuredOutputPathFor(c.wav, c.mp3Dir, c.added, c.separator), c.expected)
            << c.wav << " through " << c.added;
}
