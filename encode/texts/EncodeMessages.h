#pragma once

// Every text of the batch run and the encoder process that reaches the user:
// the start button's captions, the boxes of a run, the reasons a file did
// not go through and why an encoder could not be started. Texts built from
// numbers or names are small functions beside the fixed ones, which give
// them in the language in use; a constant is the English text, translated
// with Tr() where it is shown.

#include "Translation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

namespace vellomar {

// The start button's two captions.
inline constexpr const char* kStartCaption = Translatable("LAME `em!!");
inline constexpr const char* kShowParametersCaption = Translatable("Show Parameters!!");

// Boxes of a run.
inline constexpr const char* kLocationError = Translatable("You have to specify the location of LAME.EXE!");
// The second character is U+00B4, the acute accent, in UTF-8.
inline constexpr const char* kEmptyQueueError =
    Translatable("D\xC2\xB4Oh! You have to select a WAV file first!");
inline constexpr const char* kFinishedNotice = Translatable("Finished encoding of the selected WAV files!");
// The finishing notice says "WAV files" only where every source of the run is one.
inline std::string FinishedNotice(bool allWav) {
    return allWav ? Tr(kFinishedNotice) : Tr("Finished encoding of the selected files!");
}
inline constexpr const char* kDeletedNotice = Translatable("In addition the WAV files have been deleted!");

// The counts say "1 WAV file", "3 WAV files" only where every source of the
// run is a WAV file (allWav), else "1 file", "3 files", so a run of FLAC
// recordings is not called one of WAVs.

// How many files a run encoded, deleted and kept, on one line.
inline std::string RunCountsNotice(int encoded, int deleted, int kept, bool allWav = true) {
    // TRANSLATORS: the three counts of a run, such as "3 WAV files have been encoded".
    if (allWav)
        return Format(Tr("%1, %2 and %3."),
                      {TrN("%n WAV file has been encoded", "%n WAV files have been encoded", encoded),
                       TrN("%n WAV file has been deleted", "%n WAV files have been deleted", deleted),
                       TrN("%n WAV file has been kept", "%n WAV files have been kept", kept)});
    return Format(Tr("%1, %2 and %3."),
                  {TrN("%n file has been encoded", "%n files have been encoded", encoded),
                   TrN("%n file has been deleted", "%n files have been deleted", deleted),
                   TrN("%n file has been kept", "%n files have been kept", kept)});
}

// The closing notice of a run with something to report: its first line says
// how many files failed (the encodings that did not succeed or, where every
// file was encoded, the WAVs that could not be deleted); a run in which no
// file failed (a note only, such as a cover left out) starts as a finished
// run does.
inline std::string FailureCountsNotice(int failed, int notDeleted, int passes, int encoded, int deleted,
                                       int kept, bool allWav = true) {
    std::string first;
    if (failed > 0)
        // TRANSLATORS: %1 files of the %n of the run.
        first = Format(allWav ? TrN("The encoding of %1 of %n WAV file did not succeed!",
                                    "The encoding of %1 of %n WAV files did not succeed!", passes)
                              : TrN("The encoding of %1 of %n file did not succeed!",
                                    "The encoding of %1 of %n files did not succeed!", passes),
                       {std::to_string(failed)});
    else if (notDeleted > 0)
        // TRANSLATORS: %1 files of the %n of the run.
        first = Format(allWav ? TrN("%1 of %n WAV file could not be deleted!",
                                    "%1 of %n WAV files could not be deleted!", passes)
                              : TrN("%1 of %n file could not be deleted!",
                                    "%1 of %n files could not be deleted!", passes),
                       {std::to_string(notDeleted)});
    else
        first = FinishedNotice(allWav);
    return first + "\n" + RunCountsNotice(encoded, deleted, kept, allWav);
}

// The one notice of a run that was stopped; interrupted: the files whose
// encoders the stop ended, which start again from nothing next time.
inline std::string StoppedCountsNotice(int encoded, int stillQueued, int interrupted = 0) {
    // TRANSLATORS: %1 "3 files have been encoded", %2 "2 files are still queued".
    std::string notice = Format(Tr("Encoding was stopped. %1 and %2."),
                                {TrN("%n file has been encoded", "%n files have been encoded", encoded),
                                 TrN("%n file is still queued", "%n files are still queued", stillQueued)});
    if (interrupted > 0)
        notice += " " + TrN("The file that was being encoded will be encoded again from its start.",
                            "The %n files that were being encoded will be encoded again from their start.",
                            interrupted);
    return notice;
}

// How long a run still needs: whole minutes (hours and five minutes beyond
// an hour), never seconds, so it changes seldom.
inline std::string TimeLeftNotice(double seconds) {
    if (seconds < 45)
        return Tr("less than a minute left");
    const long minutes = std::max(1L, std::lround(seconds / 60));
    if (minutes < 60)
        return Format(Tr("about %1 min left"), {std::to_string(minutes)});
    const long fives = std::lround(seconds / 300);
    const long hours = fives / 12, rest = fives % 12 * 5;
    if (rest == 0)
        return Format(Tr("about %1 h left"), {std::to_string(hours)});
    // TRANSLATORS: %1 hours and %2 minutes.
    return Format(Tr("about %1 h %2 min left"), {std::to_string(hours), std::to_string(rest)});
}

// Files "Skip files already encoded" left alone, in the closing notice.
inline std::string AlreadyEncodedNotice(int count, bool allWav = true) {
    if (allWav)
        return TrN("%n WAV file was already encoded and has been skipped.",
                   "%n WAV files were already encoded and have been skipped.", count);
    return TrN("%n file was already encoded and has been skipped.",
               "%n files were already encoded and have been skipped.", count);
}

// A line of the notice's details.
inline std::string FailedFileLine(std::string_view wavPath, std::string_view reason) {
    return std::string(wavPath) + ": " + std::string(reason);
}

// Why a file did not go through.
inline constexpr const char* kNoMp3Reason = Translatable("the encoder wrote no MP3 file");
inline constexpr const char* kNotMp3Reason = Translatable("the file the encoder wrote is not MP3 data");
inline constexpr const char* kOwnWavReason = Translatable("its MP3 name is that of the WAV file itself");
inline constexpr const char* kStoppedReason = Translatable("the encoder was stopped");
inline constexpr const char* kWavChangedReason = Translatable("the WAV changed while it was encoded");

inline std::string CannotCreateMp3Reason(const std::string& systemText) {
    return Format(Tr("its MP3 file cannot be created: %1"), {systemText});
}

inline std::string NameUsedReason(const std::string& earlierWav) {
    return Format(Tr("its MP3 name is already used by %1"), {earlierWav});
}

// holder: "process 123 on host x", or "" when it has not said.
inline std::string HeldByAnotherRunReason(const std::string& holder) {
    if (holder.empty())
        return Tr("its MP3 name is held by another run; this file was left to it");
    // TRANSLATORS: %1 "process 123 on host x".
    return Format(Tr("its MP3 name is held by another run (%1); this file was left to it"), {holder});
}
// A file that failed, by what became of its source, as the terminal's
// lines and the window's queue and report name it.
inline constexpr const char* kFailedKeptStatus = Translatable("failed, kept");
inline constexpr const char* kFailedLeftStatus = Translatable("failed, left to another run");
inline constexpr const char* kFailedGoneStatus = Translatable("failed, gone");
inline constexpr const char* kSourceGoneNote =
    Translatable("the WAV is no longer there (another run or program took it)");
inline constexpr const char* kLeadsToQueuedSourceReason =
    Translatable("its MP3 path leads to a recording of this run (through a link); that file was left alone");
inline constexpr const char* kOutputFolderGoneReason =
    Translatable("its output folder was moved or removed while it was encoded");
inline std::string DiskFullReason(const std::string& encoderText) {
    // TRANSLATORS: %1 the encoder's own words.
    return Format(Tr("the disk of its output folder is full (%1)"), {encoderText});
}
inline std::string NotPublishedReason(const std::string& systemText) {
    return Format(Tr("its proven MP3 could not be given its name: %1"), {systemText});
}
inline std::string NotReplacedReason(const std::string& systemText) {
    return Format(
        Tr("a file of its MP3 name is there and could not be moved to the trash, so it was kept: %1"),
        {systemText});
}

inline std::string ExitStatusReason(int exitCode) {
    return Format(Tr("the encoder ended with exit status %1"), {std::to_string(exitCode)});
}

// signalName: the system's name of the signal, or nullptr when it has none.
inline std::string SignalReason(int signal, const char* signalName) {
    if (!signalName)
        return Format(Tr("the encoder was ended by signal %1"), {std::to_string(signal)});
    // TRANSLATORS: %1 the signal's number, %2 its name ("SIGSEGV").
    return Format(Tr("the encoder was ended by signal %1 (%2)"), {std::to_string(signal), signalName});
}

// code: the exit code as the system shows it, e.g. "0xC0000005".
inline std::string AbnormalEndReason(std::string_view code) {
    return Format(Tr("the encoder ended abnormally (code %1)"), {code});
}

// Why a source's cover did not go into its MP3; the file itself went through.
inline constexpr const char* kPictureFormatReason =
    Translatable("its cover picture was left out: the encoder takes JPEG, PNG and GIF pictures only");
inline constexpr const char* kPictureSizeReason =
    Translatable("its cover picture was left out: it is larger than an ID3v2 tag can hold");
inline std::string PictureNotWrittenReason(const std::string& systemText) {
    return Format(Tr("its cover picture was left out: it could not be written to a temporary file: %1"),
                  {systemText});
}

inline std::string FolderNotMadeReason(const std::string& error) {
    return Format(Tr("its folder could not be made: %1"), {error});
}

inline constexpr const char* kQueuedTwiceReason = Translatable("the same WAV file is queued twice");

// Why an encoded file's WAV is still there.
inline std::string NotDeletedReason(const std::string& systemText) {
    return Format(Tr("could not be deleted: %1"), {systemText});
}
inline std::string NotFlushedReason(const std::string& systemText) {
    return Format(Tr("its MP3 could not be flushed to disk: %1"), {systemText});
}

// Why an encoder could not be started.
inline constexpr const char* kNoProgramError = Translatable("No encoder program was given.");
inline constexpr const char* kZeroByteReason = Translatable("an argument contains a zero byte.");
inline constexpr const char* kNotAFileNameReason = Translatable("the path is not a valid file name.");
inline constexpr const char* kNotUtf8Reason = Translatable("an argument is not valid UTF-8 text.");

inline std::string CannotStart(std::string_view program, std::string_view reason) {
    // TRANSLATORS: %1 the encoder program, %2 why it cannot be started.
    return Format(Tr("Cannot start \"%1\": %2"), {program, reason});
}

inline std::string NullDeviceReason(std::string_view error) {
    return Format(Tr("cannot open /dev/null: %1"), {error});
}

// A system error without a text of its own.
inline std::string SystemErrorReason(unsigned long code) {
    return Format(Tr("system error %1"), {std::to_string(code)});
}

// Why a recording's length is not known, and why an MP3 is not taken as
// holding the whole recording.
inline std::string CannotOpenRecording(std::string_view error) {
    return Format(Tr("the file cannot be opened: %1"), {error});
}
inline std::string UnreadableRecording(std::string_view error) {
    return Format(Tr("the file is not audio that can be read: %1"), {error});
}
inline std::string UnknownRecordingLength(std::string_view error) {
    return Format(Tr("the length of the recording could not be read (%1)"), {error});
}
inline constexpr const char* kNoMpegAudio = Translatable("it holds no MPEG audio");
inline std::string CannotOpenMp3(std::string_view error) {
    return Format(Tr("the MP3 cannot be opened: %1"), {error});
}
inline std::string CannotDecodeMp3(std::string_view error) {
    return Format(Tr("the MP3 cannot be decoded: %1"), {error});
}
inline constexpr const char* kNoRateOrChannels = Translatable("no sample rate or channels");

// How our reading of a WAV's chunks refuses it.
inline constexpr const char* kWavNoDs64 = Translatable("its RF64 header has no ds64 chunk");
inline constexpr const char* kWavTwoDataChunks = Translatable("it has two data chunks");
inline constexpr const char* kWavTwoFormatChunks = Translatable("it has two fmt chunks");
inline constexpr const char* kWavNoFormatChunk = Translatable("it has no fmt chunk");
inline constexpr const char* kWavNoDataChunk = Translatable("it has no data chunk");
inline std::string WavFormatTooShort() {
    return Tr("its fmt chunk is too short");
}
inline std::string WavChunkUnreadable(unsigned long long offset) {
    return Format(Tr("its chunk at byte %1 cannot be read"), {std::to_string(offset)});
}
inline std::string WavChunkPastEnd(std::string_view id, unsigned long long offset) {
    // TRANSLATORS: %1 the chunk's four-letter name, %2 where it begins.
    return Format(Tr("its chunk \"%1\" at byte %2 runs past the end of the file"),
                  {id, std::to_string(offset)});
}
inline std::string WavFormatTagName(unsigned tag) {
    std::string hex(6, '0');
    hex[1] = 'x';
    for (int digit = 0; digit < 4; ++digit) {
        const unsigned value = (tag >> (12 - 4 * digit)) & 0xF;
        hex[2 + digit] = static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10);
    }
    return Format(Tr("format tag %1"), {hex});
}
inline std::string WavFormatUnreadable(unsigned tag, int channels, int sampleRate, int bits) {
    // TRANSLATORS: %1 "format tag 0x0001", %2 channels, %3 the sample rate, %4 bits per sample.
    return Format(
        Tr("its format cannot be read (%1, %2 channels, %3 Hz, %4 bits)"),
        {WavFormatTagName(tag), std::to_string(channels), std::to_string(sampleRate), std::to_string(bits)});
}
inline std::string UnknownSampleFormat(int subtype) {
    return Format(Tr("sample format %1"), {std::to_string(subtype)});
}

// A figure with the language's decimal sign, whatever the C locale (the
// window sets the user's).
inline std::string DecimalText(double value, int decimals = 1) {
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    std::string figure(text, end);
    // TRANSLATORS: the decimal sign of a figure such as 2.5 ("," in German).
    const std::string sign = TrC("decimal sign", ".");
    if (const std::size_t point = figure.find('.'); point != std::string::npos && sign != ".")
        figure.replace(point, 1, sign);
    return figure;
}
// Two lengths in seconds with one decimal, unless that would show two equal figures.
inline std::pair<std::string, std::string> TwoLengthsText(double first, double second) {
    int decimals = 1;
    while (decimals < 3 && DecimalText(first, decimals) == DecimalText(second, decimals))
        ++decimals;
    return {DecimalText(first, decimals), DecimalText(second, decimals)};
}

// A reading of a recording: its sample format, channels, rate and length.
inline std::string ReadingText(std::string_view sampleFormat, int channels, int sampleRate, double seconds) {
    // TRANSLATORS: %1 the sample format, %n channels, %2 the sample rate, %3 the length in seconds.
    return Format(TrN("%1, %n channel, %2 Hz, %3 s", "%1, %n channels, %2 Hz, %3 s", channels),
                  {sampleFormat, std::to_string(sampleRate), DecimalText(seconds, 3)});
}
inline std::string SndfileRefuses(std::string_view error) {
    return Format(Tr("refuses it (%1)"), {error});
}
// Ours: our reading of the chunks, or why it refuses them; libsndfile's the same.
inline std::string ReadersDisagree(std::string_view ours, std::string_view libsndfiles) {
    return Format(Tr("the WAV's chunks and libsndfile read it differently: its chunks: %1; libsndfile: %2"),
                  {ours, libsndfiles});
}
// The data size of the header against what the file holds, in seconds.
inline std::string HeaderClaimMismatch(double claimedSeconds, double heldSeconds,
                                       unsigned long long claimedBytes, unsigned long long heldBytes) {
    const auto [claimed, held] = TwoLengthsText(claimedSeconds, heldSeconds);
    if (claimed == held) // less than a millisecond apart
        return Format(Tr("the header says %1 bytes of audio, the file holds %2"),
                      {std::to_string(claimedBytes), std::to_string(heldBytes)});
    return Format(Tr("the header says %1 s, the file holds %2 s"), {claimed, held});
}

// Lengths in seconds, as the proof shows them.
inline std::string Mp3LengthMismatch(std::string_view mp3Seconds, std::string_view recordingSeconds) {
    return Format(Tr("the MP3 holds %1 s of a %2 s recording"), {mp3Seconds, recordingSeconds});
}
// The sound check: the MP3's loudness does not follow the recording's.
inline std::string Mp3SoundDiffers(int missedPercent) {
    return Format(Tr("the MP3 does not sound like the recording: its loudness misses the recording's in %1 % "
                     "of the time"),
                  {std::to_string(missedPercent)});
}
inline std::string Mp3LevelDiffers(double gainDb) {
    const std::string level = DecimalText(gainDb < 0 ? -gainDb : gainDb);
    return Format(gainDb < 0 ? Tr("the MP3 does not sound like the recording: it is %1 dB quieter")
                             : Tr("the MP3 does not sound like the recording: it is %1 dB louder"),
                  {level});
}

} // namespace vellomar
