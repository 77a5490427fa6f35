// The catalogue reader, the choice of language, and the texts of encode/ in
// English (as they always were, byte for byte) and in German.

#include "EncodeMessages.h"
#include "MessageCatalogue.h"
#include "SettingsMessages.h"
#include "Translation.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace vellomar {
namespace {

// The build passes this folder in as a macro, so the tests read the catalogues made by the same
// build and not installed ones.
const std::filesystem::path kLocaleDir = VELLOMAR_LOCALE_DIR;

// Every test starts and ends in English.
class Language : public ::testing::Test {
protected:
    // The language in use is shared by the whole process and read by Tr(), TrN() and the notices.
    // Resetting it on both sides keeps a test that fails halfway from changing the texts the next
    // one sees.
    void SetUp() override { UseEnglish(); }
    void TearDown() override { UseEnglish(); }
    // A failed ASSERT here returns from this helper alone, so the calling test would go on in
    // English and report further mismatches. It works only in a function that returns void.
    static void German() { ASSERT_EQ(UseLanguage({"de"}, {kLocaleDir}), "de"); }
};

// A row asks which form of an entry, counted from 0, a rule selects for n.
struct PluralCase {
    const char* rule;
    unsigned long n;
    int form;
    int forms = 3; // the forms the entry has
};

TEST(PluralRuleTest, EvaluatesTheCExpressionsOfCatalogues) {
    // The Polish rule shows why both remainders count. For 22, n%10 is 2 and n%100 is 22, at least
    // 20, so form 1 applies. For 13, n%10 is 3 but n%100 lies between 10 and 19, so form 2
    // applies. For 25, n%10 is 5 and form 2 applies again.
    const PluralCase cases[] = {
        {"nplurals=2; plural=(n != 1);", 0, 1},
        {"nplurals=2; plural=(n != 1);", 1, 0},
        {"nplurals=2; plural=(n != 1);", 5, 1},
        {"nplurals=2; plural=(n > 1);", 0, 0}, // French
        {"nplurals=1; plural=0;", 7, 0},
        // Polish: 1, 2-4 (not 12-14), the rest.
        {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 1, 0},
        {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 3, 1},
        {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 13, 2},
        {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 22, 1},
        {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 25, 2},
        {"nplurals=2; plural=!(n == 1);", 1, 0},
        {"nplurals=2; plural=!(n == 1);", 2, 1},
        // Unreadable rules fall back on English's.
        {"nplurals=2; plural=(n != ;", 1, 0},
        {"nplurals=2; plural=(n != ;", 2, 1},
        {"no rule at all", 2, 1},
        // A form the rule names but the entry lacks is the first.
        {"nplurals=2; plural=n;", 7, 0, 2},
    };
    // The rule is handed over as a line of the catalogue's header, the way it is found in a real
    // file, so finding the line is tested along with evaluating it.
    for (const PluralCase& c : cases)
        EXPECT_EQ(PluralRule::FromHeader(std::string("Plural-Forms: ") + c.rule).FormFor(c.n, c.forms),
                  c.form)
            << c.rule << " n=" << c.n;
}

TEST(MessageCatalogueTest, RefusesWhatIsNoCatalogue) {
    // Refusal means an empty result, not an exception. The second text has a plausible length but
    // the wrong beginning, so length alone must not be enough.
    EXPECT_FALSE(MessageCatalogue::FromBytes(""));
    EXPECT_FALSE(MessageCatalogue::FromBytes(std::string(40, 'x')));
    // The magic number, then tables pointing past the end.
    std::string bytes("\xde\x12\x04\x95\0\0\0\0\xff\0\0\0\x1c\0\0\0\x1c\0\0\0\0\0\0\0\0\0\0\0", 28);
    // The right beginning is not enough either: the reader has to check the positions it is given
    // before following them. The length is passed above because a C string would end at the first
    // zero byte.
    EXPECT_FALSE(MessageCatalogue::FromBytes(bytes));
    // A file that does not exist gives the same empty result as a damaged one, so a caller can go
    // on to the next folder or language.
    EXPECT_FALSE(MessageCatalogue::Load(kLocaleDir / "xx" / "LC_MESSAGES" / "vellomar.mo"));
}

TEST(MessageCatalogueTest, ReadsTheBuiltGermanCatalogue) {
    const std::optional<MessageCatalogue> german =
        MessageCatalogue::Load(kLocaleDir / "de" / "LC_MESSAGES" / "vellomar.mo");
    // Fatal on a mismatch, because the catalogue is dereferenced from here on.
    ASSERT_TRUE(german);
    // Find() returns a pointer that is null for an unknown text, so it is tested before the
    // comparison that reads through it.
    ASSERT_NE(german->Find({}, kNoMp3Reason), nullptr);
    EXPECT_EQ(*german->Find({}, kNoMp3Reason), "der Encoder hat keine MP3-Datei geschrieben");
    // The form's texts under its name.
    ASSERT_NE(german->Find("TFormMain", "Main"), nullptr);
    EXPECT_EQ(*german->Find("TFormMain", "Main"), "Start");
    // The context is part of the key. "Main" is known under TFormMain, and a search without
    // context must not fall back on that entry.
    EXPECT_EQ(german->Find({}, "Main"), nullptr);
    EXPECT_EQ(german->Find({}, "no such text"), nullptr);
    // Plural forms for 1, 2 and 5.
    const char* singular = "%n file has been encoded";
    // The singular text alone identifies the entry, and the number then selects the form by the
    // catalogue's own rule: the first for 1, the second for 2 and 5.
    EXPECT_EQ(*german->FindPlural({}, singular, 1), "%n Datei wurde kodiert");
    EXPECT_EQ(*german->FindPlural({}, singular, 2), "%n Dateien wurden kodiert");
    EXPECT_EQ(*german->FindPlural({}, singular, 5), "%n Dateien wurden kodiert");
}

// The environment is filled by position, in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
struct EnvironmentCase {
    LanguageEnvironment environment;
    std::vector<std::string> wanted;
};

// The locale is settled first, and with C, POSIX or none the result is empty, whatever LANGUAGE
// says. Otherwise the names in LANGUAGE come first and the locale's own follow, each from the most
// to the least specific and without repeats. With LANGUAGE fr:de and LANG de_AT.UTF-8 this gives
// fr, de, de_AT: the de that de_AT would add is there already. English stops the collecting, since
// its texts are built in and need no catalogue.
TEST(WantedLanguagesTest, FollowsGettextsOrder) {
    const EnvironmentCase cases[] = {
        {{}, {}},
        {{"", "", "", "de_DE.UTF-8"}, {"de_DE", "de"}},
        {{"", "", "", "C"}, {}},
        {{"", "", "", "C.UTF-8"}, {}},
        {{"", "", "", "POSIX"}, {}},
        {{"", "", "", "en_GB.UTF-8"}, {}},
        // LANGUAGE is read only where the locale is not C.
        {{"de", "", "", ""}, {}},
        {{"de", "C", "", "de_DE.UTF-8"}, {}},
        {{"de", "", "", "en_US.UTF-8"}, {"de"}},
        {{"fr:de", "", "", "de_AT.UTF-8"}, {"fr", "de", "de_AT"}},
        // English in the list ends it.
        {{"en:de", "", "", "de_DE.UTF-8"}, {}},
        {{"de::en", "", "", "de_DE.UTF-8"}, {"de"}},
        // LC_ALL before LC_MESSAGES before LANG.
        {{"", "de_CH.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8"}, {"de_CH", "de"}},
        {{"", "", "fr_FR.UTF-8", "de_DE.UTF-8"}, {"fr_FR", "fr"}},
        {{"", "", "C", "de_DE.UTF-8"}, {}},
        {{"", "", "", "de_DE.UTF-8@euro"}, {"de_DE@euro", "de_DE", "de@euro", "de"}},
        // A name is a folder name, never a path.
        {{"../../etc:de", "", "", "de_DE.UTF-8"}, {"de", "de_DE"}},
    };
    // The result holds names to look for, not languages that exist, so fr may be listed without a
    // French catalogue.
    for (const EnvironmentCase& c : cases)
        EXPECT_EQ(WantedLanguages(c.environment), c.wanted)
            << "LANGUAGE=" << c.environment.Language << " LC_ALL=" << c.environment.LcAll
            << " LC_MESSAGES=" << c.environment.LcMessages << " LANG=" << c.environment.Lang;
}

TEST_F(Language, UsesTheFirstLanguageWithACatalogue) {
    // The call returns the name whose catalogue was loaded. Neither fr nor de_DE has one, so both
    // are passed over, as is the folder that does not exist, and de is found in the second folder.
    EXPECT_EQ(UseLanguage({"fr", "de_DE", "de"}, {"/nonexistent", kLocaleDir}), "de");
    EXPECT_EQ(LanguageInUse(), "de");
    EXPECT_EQ(Tr(kStartCaption), "LAME los!!");
    // German is still in use at this point. A search without success must switch back to English
    // and not leave the former language standing, which the next check confirms through a text.
    EXPECT_EQ(UseLanguage({"fr"}, {kLocaleDir}), "");
    EXPECT_EQ(Tr(kStartCaption), "LAME `em!!");
    // An empty list is the normal case for an English environment and gives the same result as a
    // failed search.
    EXPECT_EQ(UseLanguage({}, {kLocaleDir}), "");
}

TEST(CatalogueFoldersTest, BesideAnInstalledAndABuiltProgram) {
    // The argument is the folder of the program. The first result lies beside that folder, for an
    // installed program, and the second inside it, for a built one.
    const std::vector<std::filesystem::path> folders = CatalogueFolders("/usr/bin");
    ASSERT_EQ(folders.size(), 2U);
    // Paths compare by their text, so /usr/bin/../share/locale would not be equal to this; the
    // result has to be normalised.
    EXPECT_EQ(folders[0], std::filesystem::path("/usr/share/locale"));
    EXPECT_EQ(folders[1], std::filesystem::path("/usr/bin/locale"));
}

// The texts must be inserted in a single pass. Replacing %1 first and then searching again for %2
// would also replace what a file name brought along. With the texts "%2%1" and "why", the result
// has to keep "%2%1" as it stands.
TEST(FormatTest, PlaceholdersInAnyOrderAndNeverTwice) {
    EXPECT_EQ(Format("%2 after %1", {"a", "b"}), "b after a");
    EXPECT_EQ(Format("%1 at 41%, %3", {"x", "y"}), "x at 41%, %3"); // no third text: kept
    EXPECT_EQ(Format("%1: %2", {"%2%1", "why"}), "%2%1: why");      // a name is not read again
    EXPECT_EQ(Format("100%", {}), "100%");
    // No catalogue holds these texts, so the English rule decides: the singular for 1 and the
    // plural for any other number, 0 included. The test relies on English being in use, which the
    // Language fixture restores after its own tests.
    EXPECT_EQ(TrN("%n file", "%n files", 1), "1 file");
    EXPECT_EQ(TrN("%n file", "%n files", 0), "0 files");
}

// Today's English texts, each as the program has always written it.
TEST_F(Language, EnglishTextsAreTheOldOnes) {
    // The numbers of FailureCountsNotice() are, in order, files not encoded, files not deleted,
    // the total, then encoded, deleted and kept. With 1, 0, 3, 2, 2, 1 the first line speaks of
    // failed encodings; with 0, 1, 1, 1, 0, 1 it speaks of a file that could not be deleted; with
    // neither it says that the run has finished. A last argument of false turns "WAV file" into
    // "file", for queues that hold other recordings.
    const std::pair<std::function<std::string()>, std::string> cases[] = {
        {[] { return RunCountsNotice(1, 0, 2); },
         "1 WAV file has been encoded, 0 WAV files have been deleted and 2 WAV files have been kept."},
        {[] { return FailureCountsNotice(1, 0, 3, 2, 2, 1); },
         "The encoding of 1 of 3 WAV files did not succeed!\n2 WAV files have been encoded, 2 WAV files have "
         "been deleted and 1 WAV file has been kept."},
        {[] { return FailureCountsNotice(0, 1, 1, 1, 0, 1); },
         "1 of 1 WAV file could not be deleted!\n1 WAV file has been encoded, 0 WAV files have been deleted "
         "and 1 WAV file has been kept."},
        {[] { return FailureCountsNotice(0, 0, 2, 2, 0, 2); },
         "Finished encoding of the selected WAV files!\n2 WAV files have been encoded, 0 WAV files have been "
         "deleted and 2 WAV files have been kept."},
        {[] { return StoppedCountsNotice(1, 1); },
         "Encoding was stopped. 1 file has been encoded and 1 file is still queued."},
        {[] { return StoppedCountsNotice(0, 5); },
         "Encoding was stopped. 0 files have been encoded and 5 files are still queued."},
        {[] { return TimeLeftNotice(30); }, "less than a minute left"},
        {[] { return TimeLeftNotice(240); }, "about 4 min left"},
        {[] { return TimeLeftNotice(3600); }, "about 1 h left"},
        {[] { return TimeLeftNotice(3900); }, "about 1 h 5 min left"},
        {[] { return AlreadyEncodedNotice(1); }, "1 WAV file was already encoded and has been skipped."},
        {[] { return AlreadyEncodedNotice(1, false); }, "1 file was already encoded and has been skipped."},
        {[] { return RunCountsNotice(1, 0, 2, false); },
         "1 file has been encoded, 0 files have been deleted and 2 files have been kept."},
        {[] { return FailureCountsNotice(2, 0, 3, 1, 0, 2, false); },
         "The encoding of 2 of 3 files did not succeed!\n1 file has been encoded, 0 files have been deleted "
         "and 2 "
         "files have been kept."},
        {[] { return AlreadyEncodedNotice(2); }, "2 WAV files were already encoded and have been skipped."},
        {[] { return CannotCreateMp3Reason("Permission denied"); },
         "its MP3 file cannot be created: Permission denied"},
        {[] { return NameUsedReason("/m/a.wav"); }, "its MP3 name is already used by /m/a.wav"},
        {[] { return ExitStatusReason(2); }, "the encoder ended with exit status 2"},
        {[] { return SignalReason(11, "SIGSEGV"); }, "the encoder was ended by signal 11 (SIGSEGV)"},
        {[] { return SignalReason(64, nullptr); }, "the encoder was ended by signal 64"},
        {[] { return AbnormalEndReason("0xC0000005"); }, "the encoder ended abnormally (code 0xC0000005)"},
        {[] { return PictureNotWrittenReason("No space"); },
         "its cover picture was left out: it could not be written to a temporary file: No space"},
        {[] { return FolderNotMadeReason("x"); }, "its folder could not be made: x"},
        {[] { return NotDeletedReason("Busy"); }, "could not be deleted: Busy"},
        {[] { return NotFlushedReason("EIO"); }, "its MP3 could not be flushed to disk: EIO"},
        {[] { return CannotStart("lame", "no such file"); }, "Cannot start \"lame\": no such file"},
        {[] { return NullDeviceReason("x"); }, "cannot open /dev/null: x"},
        {[] { return SystemErrorReason(5); }, "system error 5"},
        {[] { return CannotOpenRecording("x"); }, "the file cannot be opened: x"},
        {[] { return UnreadableRecording("x"); }, "the file is not audio that can be read: x"},
        {[] { return UnknownRecordingLength("x"); }, "the length of the recording could not be read (x)"},
        {[] { return CannotOpenMp3("x"); }, "the MP3 cannot be opened: x"},
        {[] { return CannotDecodeMp3("x"); }, "the MP3 cannot be decoded: x"},
        {[] { return WavFormatTooShort(); }, "its fmt chunk is too short"},
        {[] { return WavChunkUnreadable(12); }, "its chunk at byte 12 cannot be read"},
        {[] { return WavChunkPastEnd("LIST", 36); },
         "its chunk \"LIST\" at byte 36 runs past the end of the file"},
        {[] { return WavFormatTagName(0xFFFE); }, "format tag 0xFFFE"},
        {[] { return WavFormatUnreadable(0x11, 2, 44100, 4); },
         "its format cannot be read (format tag 0x0011, 2 channels, 44100 Hz, 4 bits)"},
        {[] { return UnknownSampleFormat(7); }, "sample format 7"},
        {[] { return DecimalText(2.5); }, "2.5"},
        {[] { return ReadingText("PCM 16", 1, 8000, 1.5); }, "PCM 16, 1 channel, 8000 Hz, 1.500 s"},
        {[] { return ReadingText("PCM 16", 2, 8000, 1.5); }, "PCM 16, 2 channels, 8000 Hz, 1.500 s"},
        {[] { return SndfileRefuses("x"); }, "refuses it (x)"},
        {[] { return ReadersDisagree("a", "b"); },
         "the WAV's chunks and libsndfile read it differently: its chunks: a; libsndfile: b"},
        {[] { return HeaderClaimMismatch(3, 1.5, 1, 2); }, "the header says 3.0 s, the file holds 1.5 s"},
        {[] { return HeaderClaimMismatch(1, 1, 100, 101); },
         "the header says 100 bytes of audio, the file holds 101"},
        {[] { return Mp3LengthMismatch("1.0", "2.0"); }, "the MP3 holds 1.0 s of a 2.0 s recording"},
        {[] { return Mp3SoundDiffers(12); }, "the MP3 does not sound like the recording: its loudness misses "
                                             "the recording's in 12 % of the time"},
        {[] { return Mp3LevelDiffers(-2.5); },
         "the MP3 does not sound like the recording: it is 2.5 dB quieter"},
        {[] { return Mp3LevelDiffers(3); }, "the MP3 does not sound like the recording: it is 3.0 dB louder"},
        {[] { return CannotRead("/a/SETTINGS.INI", "x"); }, "Cannot read /a/SETTINGS.INI: x"},
        {[] { return CannotWrite("/a/SETTINGS.INI", "x"); }, "Cannot write to /a/SETTINGS.INI: x"},
        {[] { return UnwritableValueReason("[ID3] Title"); },
         "the value of [ID3] Title holds a line break or a character a settings file cannot hold"},
        {[] { return Tr(kEmptyQueueError); }, "D\xC2\xB4Oh! You have to select a WAV file first!"},
    };
    // The texts are functions, so they are built here, after SetUp() has chosen English, and not
    // while the table is filled. Some choose their wording by value: 3900 seconds are 65 minutes
    // and read "1 h 5 min", while 3600 drops the minutes. HeaderClaimMismatch() compares seconds
    // while they differ, as with 3 and 1.5, and turns to bytes when both are 1. Mp3LevelDiffers()
    // shows the size of the difference and expresses its sign as quieter or louder.
    for (const auto& [text, english] : cases)
        EXPECT_EQ(text(), english);
}

TEST_F(Language, GermanTextsWithGermanNumbersAndPlurals) {
    // Must come before the first text, since a notice is translated at the moment it is built.
    German();
    // Each count selects its own form, so 1 gives "wurde kodiert" and 2 gives "wurden gelöscht"
    // within one sentence.
    EXPECT_EQ(RunCountsNotice(1, 2, 5), "1 WAV-Datei wurde kodiert, 2 WAV-Dateien wurden gelöscht und 5 "
                                        "WAV-Dateien wurden behalten.");
    // The German sentence places the numbers differently from the English one, which works because
    // the placeholders are numbered and not bound to an order. A count of 0 takes the plural here.
    EXPECT_EQ(FailureCountsNotice(2, 0, 5, 3, 0, 2),
              "Bei 2 von 5 WAV-Dateien ist die Kodierung fehlgeschlagen!\n3 WAV-Dateien wurden kodiert, 0 "
              "WAV-Dateien wurden gelöscht und 2 WAV-Dateien wurden behalten.");
    EXPECT_EQ(StoppedCountsNotice(1, 2),
              "Die Kodierung wurde abgebrochen. 1 Datei wurde kodiert und 2 Dateien sind noch in der "
              "Warteschlange.");
    EXPECT_EQ(AlreadyEncodedNotice(1), "1 WAV-Datei war schon kodiert und wurde übersprungen.");
    EXPECT_EQ(TimeLeftNotice(240), "noch etwa 4 Min.");
    // 3900 seconds are 65 minutes, split into 1 hour and 5 minutes as in English; the language
    // changes the wording, not the arithmetic.
    EXPECT_EQ(TimeLeftNotice(3900), "noch etwa 1 Std. 5 Min.");
    EXPECT_EQ(TimeLeftNotice(20), "noch weniger als eine Minute");
    // The decimal comma comes with the language chosen through UseLanguage(); the test sets no C
    // locale. A text that formats a number in some other way would keep the point.
    EXPECT_EQ(DecimalText(2.5), "2,5");
    // The minus sign is expressed by "leiser", so the figure itself appears without it, here as
    // 2,5.
    EXPECT_EQ(Mp3LevelDiffers(-2.5), "die MP3-Datei klingt nicht wie die Aufnahme: sie ist 2,5 dB leiser");
    EXPECT_EQ(HeaderClaimMismatch(3, 1.5, 1, 2), "laut Kopf 3,0 s, die Datei enthält 1,5 s");
    // The channel count selects between Kanal and Kanäle, while the sample rate is written without
    // a separator for thousands. The length keeps its three decimals.
    EXPECT_EQ(ReadingText("PCM 16", 1, 8000, 1.5), "PCM 16, 1 Kanal, 8000 Hz, 1,500 s");
    EXPECT_EQ(ReadingText("PCM 16", 2, 8000, 1.5), "PCM 16, 2 Kanäle, 8000 Hz, 1,500 s");
    EXPECT_EQ(SignalReason(9, "SIGKILL"), "der Encoder wurde durch Signal 9 (SIGKILL) beendet");
    EXPECT_EQ(Tr(kWavChangedReason), "die WAV-Datei hat sich während der Kodierung geändert");
    // The reason is inserted as it is given, so the caller has to pass it translated already; an
    // English reason would end up inside the German sentence.
    EXPECT_EQ(CannotRead("/a/SETTINGS.INI", Tr(kNotAFileReason)),
              "/a/SETTINGS.INI kann nicht gelesen werden: es ist keine Datei");
    // The two lengths are still told apart by their figures, with the German sign.
    EXPECT_EQ(TwoLengthsText(1.04, 1.0), (std::pair<std::string, std::string>{"1,04", "1,00"}));
}

} // namespace
} // namespace vellomar
