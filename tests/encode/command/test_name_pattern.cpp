// Output names from a pattern: placeholders and their fallbacks, names both
// Linux and Windows can hold, none leading outside, and long names cut.
#include "NamePattern.h"

#include <gtest/gtest.h>
#include <string>

using namespace vellomar;

namespace {

// The full set of values each case starts from. The folder already holds a slash, and the name
// differs from the title, so a fallback to it can be seen.
PatternValues Anchor() {
    PatternValues v;
    v.Tags.Title = "Anchor";
    v.Tags.Artist = "The Low Tides";
    v.Tags.Album = "Tides";
    v.Tags.Year = "2021";
    v.Tags.Track = 3;
    v.Tags.GenreText = "Folk Rock";
    v.Folder = "Artist/Album";
    v.Name = "01 - Anchor";
    return v;
}

std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(NamePattern, PlaceholdersFallBacksAndForbiddenCharacters) {
    const struct {
        const char* name;
        const char* pattern;
        // A plain function pointer, so a case's lambda cannot capture anything.
        void (*change)(PatternValues&);
        std::string path;
    } cases[] = {
        {"album artist falls back to the artist", "{albumartist}/{album}/{track} - {title}", [](PatternValues&) {},
         "The Low Tides/Tides/03 - Anchor.mp3"},
        {"album artist of its own", "{albumartist}/{album}/{track} - {title}",
         [](PatternValues& v) { v.Tags.AlbumArtist = "Various Artists"; }, "Various Artists/Tides/03 - Anchor.mp3"},
        {"no tags at all", "{albumartist}/{artist}/{album}/{title}",
         [](PatternValues& v) { v.Tags = {}; }, "Unknown Artist/Unknown Artist/Unknown Album/01 - Anchor.mp3"},
        {"an artist given empty is unknown", "{artist}", [](PatternValues& v) { v.Tags.Artist = ""; },
         "Unknown Artist.mp3"},
        {"year, genre, folder and name", "{year}/{genre}/{folder}/{name}", [](PatternValues&) {},
         "2021/Folk Rock/Artist/Album/01 - Anchor.mp3"},
        {"empty folders are dropped", "{year}/{genre}/{folder}/{title}",
         [](PatternValues& v) {
             // Three of the four parts become empty. They vanish together with their slashes, so
             // the result neither starts with a slash nor has two in a row.
             v.Tags.Year.clear();
             v.Tags.GenreText.clear();
             v.Folder.clear();
         },
         "Anchor.mp3"},
        {"an empty file name is the name", "{album}/{track}", [](PatternValues& v) { v.Tags.Track = 0; },
         "Tides/01 - Anchor.mp3"},
        {"two digits for the track", "{track}", [](PatternValues& v) { v.Tags.Track = 12; }, "12.mp3"},
        {"a tag's slash makes no folder", "{artist}/{title}",
         [](PatternValues& v) {
             // Slashes of both kinds inside a tag become underscores. Folders come only from the
             // pattern's own slashes and from {folder}.
             v.Tags.Artist = "AC/DC";
             v.Tags.Title = "Back\\In";
         },
         "AC_DC/Back_In.mp3"},
        {"characters Windows cannot hold", "{title}",
         [](PatternValues& v) { v.Tags.Title = "a<b>c:d\"e|f?g*h\ti\x7Fj"; }, "a_b_c_d_e_f_g_h_i_j.mp3"},
        {"trailing dots and blanks", "{album}/{title}",
         [](PatternValues& v) {
             // Only a dot or blank at the end of a part is replaced; the one inside "Vol. 1."
             // stays. The title's blank is replaced although ".mp3" follows it.
             v.Tags.Album = "Vol. 1.";
             v.Tags.Title = "Song ";
         },
         "Vol. 1_/Song_.mp3"},
        {"device names", "{album}/{title}",
         [](PatternValues& v) {
             // Windows reserves these names in any case and even with an extension, so an
             // underscore goes in front.
             v.Tags.Album = "nul";
             v.Tags.Title = "COM1";
         },
         "_nul/_COM1.mp3"},
        {"text in braces that names nothing stays", "{mood}/{title", [](PatternValues&) {}, "{mood}/{title.mp3"},
        // Outside input cannot lead outside the output folder.
        {"a pattern's dot-dot", "../../{title}", [](PatternValues&) {}, "__/__/Anchor.mp3"},
        {"a tag's dot-dot", "{album}/{title}",
         [](PatternValues& v) {
             // Each dot of such a name becomes an underscore, so ".." turns into an ordinary
             // folder "__".
             v.Tags.Album = "..";
             v.Tags.Title = ".";
         },
         "__/_.mp3"},
        {"an absolute pattern", "/etc/{title}", [](PatternValues&) {}, "etc/Anchor.mp3"},
        {"a drive", "C:/{title}", [](PatternValues&) {}, "C_/Anchor.mp3"},
        {"a folder from the tags alone", "{folder}", [](PatternValues& v) { v.Folder = "../x"; }, "__/x.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case changes a fresh copy, so no change carries over to the next.
        PatternValues values = Anchor();
        c.change(values);
        EXPECT_EQ(PatternedName(c.pattern, values, '/'), c.path);
    }
}

TEST(NamePattern, WindowsPathsTakeTheirSeparator) {
    // The slash inside the folder value is turned into the given separator too, not just the one
    // in the pattern.
    EXPECT_EQ(PatternedName("{folder}/{track} {title}", Anchor(), '\\'), "Artist\\Album\\03 Anchor.mp3");
}

// Each name at most 255 bytes, ".mp3" included, never cut inside a character.
TEST(NamePattern, LongNamesAreCutWhole) {
    PatternValues values = Anchor();
    values.Tags.Album = Repeated("a", 300);
    values.Tags.Title = Repeated("\xC3\xA9", 300); // "é", two bytes each
    const std::string path = PatternedName("{album}/{title}", values, '/');
    // The folder has no extension and may use all 255 bytes. The file name loses 4 to ".mp3",
    // leaving 251: 125 characters of two bytes make 250, and one more would need 252.
    EXPECT_EQ(path, Repeated("a", 255) + "/" + Repeated("\xC3\xA9", 125) + ".mp3");
    // Three characters take 9 of the 10 bytes. The byte left over is not filled with part of a
    // fourth.
    EXPECT_EQ(PortableName(Repeated("\xE2\x82\xAC", 100), 10), Repeated("\xE2\x82\xAC", 3)); // "€": 3 bytes
}
