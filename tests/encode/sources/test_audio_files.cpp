/*
 * Checks the rules that read a source's path as text: whether the queue takes it, whether it
 * counts as a WAV, and which output path, list name, title and artist follow from it. No file is
 * created, so the tables hold whether or not such paths exist on the machine.
 */
#include "AudioFiles.h"
#include "NameRules.h"

#include <gtest/gtest.h>
#include <string>

using namespace vellomar;

// The last extension decides, in any case: "a.flac.wav" is a WAV and "a.wav.txt" is no source. A
// dot in a folder name does not count, whether "/" or "\" follows it, yet a bare "/m/.wav" does.
TEST(AudioFiles, QueueTakesRecordingsTheEncoderReads) {
    const struct {
        const char* path;
        bool source;
        bool wav;
    } cases[] = {
        {"/m/a.wav", true, true},       {"/m/a.WAV", true, true},           {"/m/a.flac", true, false},
        {"/m/a.FLAC", true, false},     {"/m/a.aif", true, false},          {"/m/a.aiff", true, false},
        {"/m/a.ogg", true, false},      {"/m/a.oga", true, false},          {"/m/a.Opus", true, false},
        {"/m/a.mp3", false, false},     {"/m/a.txt", false, false},         {"/m/wav", false, false},
        {"/m/a.wav.txt", false, false}, {"/m/x.flac/readme", false, false}, {"/m/.wav", true, true},
        {"C:\\x.wav\\a", false, false}, {"a.flac.wav", true, true},         {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSourceFile(c.path), c.source) << c.path;
        EXPECT_EQ(IsWavSource(c.path), c.wav) << c.path;
    }
}

// Output path, list name and tags by file name cut the extension after the
// last "." whatever it is, as for a WAV.
TEST(AudioFiles, NamesComeOutAsForAWav) {
    // The list name stays in the source's folder even when the MP3 goes elsewhere. "/m.d/Band -
    // Song.x.ogg" loses just ".ogg", which leaves the title "Song.x".
    const struct {
        const char* path;
        const char* mp3Dir;
        const char* output;
        const char* listName;
        const char* title;
        const char* artist;
    } cases[] = {
        // Without " - " the base name is the title, as for a WAV.
        {"/m/x.flac", "", "/m/x.mp3", "/m/x.mp3", "x", ""},
        {"/m/x.aiff", "/out", "/out/x.mp3", "/m/x.mp3", "x", ""},
        {"/m/A - B.opus", "", "/m/A - B.mp3", "/m/A - B.mp3", "B", "A"},
        {"/m/A - B.oga", "/out", "/out/A - B.mp3", "/m/A - B.mp3", "B", "A"},
        {"/m.d/Band - Song.x.ogg", "/out", "/out/Band - Song.x.mp3", "/m.d/Band - Song.x.mp3", "Song.x",
         "Band"},
        {"/m/Band - Song.AIF", "", "/m/Band - Song.mp3", "/m/Band - Song.mp3", "Song", "Band"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OutputPathFor(c.path, c.mp3Dir, '/'), c.output);
        EXPECT_EQ(ListNameFor(c.path, '/'), c.listName);
        EXPECT_EQ(TitleFromFileName(c.path, '/'), c.title);
        EXPECT_EQ(ArtistFromFileName(c.path, '/'), c.artist);
    }
}
