#pragma once

// Every text of the batch run and the encoder process that reaches the user:
// the start button's captions, the boxes of a run, the reasons a file did
// not go through and why an encoder could not be started. Texts built from
// numbers or names are small functions beside the fixed ones.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

namespace vellomar {

// The start button's two captions.
inline constexpr const char* kStartCaption = "LAME `em!!";
inline constexpr const char* kShowParametersCaption = "Show Parameters!!";

// Boxes of a run.
inline constexpr const char* kLocationError = "You have to specify the location of LAME.EXE!";
// The second character is U+00B4, the acute accent, in UTF-8.
inline constexpr const char* kEmptyQueueError = "D\xC2\xB4Oh! You have to select a WAV file first!";
inline constexpr const char* kFinishedNotice = "Finished encoding of the selected WAV files!";
// The finishing notice says "WAV files" only where every source of the run is one.
inline std::string FinishedNotice(bool allWav) {
    return allWav ? std::string(kFinishedNotice) : std::string("Finished encoding of the selected files!");
}
inline constexpr const char* kDeletedNotice = "In addition the WAV files have been deleted!";

// "1 WAV file", "3 files": the counts say "WAV" only where every source of
// the run is a WAV file, so a run of FLAC recordings is not called one of WAVs.
inline std::string FilesCount(int count, bool allWav) {
    return std::to_string(count) + (allWav ? " WAV" : "") + (count == 1 ? " file" : " files");
}

// How many files a run encoded, deleted and kept, on one line.
inline std::string RunCountsNotice(int encoded, int deleted, int kept, bool allWav = true) {
    const auto files = [allWav](int count) { return FilesCount(count, allWav); };
    const auto hasHave = [](int count) { return std::string(count == 1 ? " has been " : " have been "); };
    return files(encoded) + hasHave(encoded) + "encoded, " + files(deleted) + hasHave(deleted) +
           "deleted and " + files(kept) + hasHave(kept) + "kept.";
}

// The closing notice of a run with something to report: its first line says
// how many files failed (the encodings that did not succeed or, where every
// file was encoded, the WAVs that could not be deleted); a run in which no
// file failed (a note only, such as a cover left out) starts as a finished
// run does.
inline std::string FailureCountsNotice(int failed, int notDeleted, int passes, int encoded, int deleted,
                                       int kept, bool allWav = true) {
    const auto files = [allWav](int count) { return FilesCount(count, allWav); };
    const std::string first =
        failed > 0
            ? "The encoding of " + std::to_string(failed) + " of " + files(passes) + " did not succeed!\n"
        : notDeleted > 0 ? std::to_string(notDeleted) + " of " + files(passes) + " could not be deleted!\n"
                         : FinishedNotice(allWav) + "\n";
    return first + RunCountsNotice(encoded, deleted, kept, allWav);
}

// The one notice of a run that was stopped; interrupted: the files whose
// encoders the stop ended, which start again from nothing next time.
inline std::string StoppedCountsNotice(int encoded, int stillQueued, int interrupted = 0) {
    const std::string done =
        encoded == 1 ? "1 file has been encoded" : std::to_string(encoded) + " files have been encoded";
    const std::string left =
        stillQueued == 1 ? "1 file is still queued" : std::to_string(stillQueued) + " files are still queued";
    std::string notice = "Encoding was stopped. " + done + " and " + left + ".";
    if (interrupted == 1)
        notice += " The file that was being encoded will be encoded again from its start.";
    else if (interrupted > 1)
        notice += " The " + std::to_string(interrupted) +
                  " files that were being encoded will be encoded again from their start.";
    return notice;
}

// How long a run still needs: whole minutes (hours and five minutes beyond
// an hour), never seconds, so it changes seldom.
inline std::string TimeLeftNotice(double seconds) {
    if (seconds < 45)
        return "less than a minute left";
    const long minutes = std::max(1L, std::lround(seconds / 60));
    if (minutes < 60)
        return "about " + std::to_string(minutes) + " min left";
    const long fives = std::lround(seconds / 300);
    const long hours = fives / 12, rest = fives % 12 * 5;
    return "about " + std::to_string(hours) + " h" + (rest == 0 ? "" : " " + std::to_string(rest) + " min") +
           " left";
}

// Files "Skip files already encoded" left alone, in the closing notice.
inline std::string AlreadyEncodedNotice(int count, bool allWav = true) {
    return FilesCount(count, allWav) + (count == 1 ? " was" : " were") + " already encoded and " +
           (count == 1 ? "has" : "have") + " been skipped.";
}

// A line of the notice's details.
inline std::string FailedFileLine(std::string_view wavPath, std::string_view reason) {
    return std::string(wavPath) + ": " + std::string(reason);
}

// Why a file did not go through.
inline constexpr const char* kNoMp3Reason = "the encoder wrote no MP3 file";
inline constexpr const char* kNotMp3Reason = "the file the encoder wrote is not MP3 data";
inline constexpr const char* kOwnWavReason = "its MP3 name is that of the WAV file itself";
inline constexpr const char* kStoppedReason = "the encoder was stopped";
inline constexpr const char* kWavChangedReason = "the WAV changed while it was encoded";

inline std::string CannotCreateMp3Reason(const std::string& systemText) {
    return "its MP3 file cannot be created: " + systemText;
}

inline std::string NameUsedReason(const std::string& earlierWav) {
    return "its MP3 name is already used by " + earlierWav;
}

// holder: "process 123 on host x", or "" when it has not said.
inline std::string HeldByAnotherRunReason(const std::string& holder) {
    return "its MP3 name is held by another run" + (holder.empty() ? std::string() : " (" + holder + ")") +
           "; this file was left to it";
}
inline constexpr const char* kSourceGoneNote = "the WAV is no longer there (another run or program took it)";
inline constexpr const char* kLeadsToQueuedSourceReason =
    "its MP3 path leads to a recording of this run (through a link); that file was left alone";
inline constexpr const char* kOutputFolderGoneReason =
    "its output folder was moved or removed while it was encoded";
inline std::string DiskFullReason(const std::string& encoderText) {
    return "the disk of its output folder is full (" + encoderText + ")";
}
inline std::string NotPublishedReason(const std::string& systemText) {
    return "its proven MP3 could not be given its name: " + systemText;
}
inline std::string NotReplacedReason(const std::string& systemText) {
    return "a file of its MP3 name is there and could not be moved to the trash, so it was kept: " +
           systemText;
}

inline std::string ExitStatusReason(int exitCode) {
    return "the encoder ended with exit status " + std::to_string(exitCode);
}

// signalName: the system's name of the signal, or nullptr when it has none.
inline std::string SignalReason(int signal, const char* signalName) {
    std::string text = "the encoder was ended by signal " + std::to_string(signal);
    if (signalName)
        text.append(" (").append(signalName).append(")");
    return text;
}

// code: the exit code as the system shows it, e.g. "0xC0000005".
inline std::string AbnormalEndReason(std::string_view code) {
    return "the encoder ended abnormally (code " + std::string(code) + ")";
}

// Why a source's cover did not go into its MP3; the file itself went through.
inline constexpr const char* kPictureFormatReason =
    "its cover picture was left out: the encoder takes JPEG, PNG and GIF pictures only";
inline constexpr const char* kPictureSizeReason =
    "its cover picture was left out: it is larger than an ID3v2 tag can hold";
inline std::string PictureNotWrittenReason(const std::string& systemText) {
    return "its cover picture was left out: it could not be written to a temporary file: " + systemText;
}

inline std::string FolderNotMadeReason(const std::string& error) {
    return "its folder could not be made: " + error;
}

inline constexpr const char* kQueuedTwiceReason = "the same WAV file is queued twice";

// Why an encoded file's WAV is still there.
inline std::string NotDeletedReason(const std::string& systemText) {
    return "could not be deleted: " + systemText;
}
inline std::string NotFlushedReason(const std::string& systemText) {
    return "its MP3 could not be flushed to disk: " + systemText;
}

// Why an encoder could not be started.
inline constexpr const char* kNoProgramError = "No encoder program was given.";
inline constexpr const char* kZeroByteReason = "an argument contains a zero byte.";
inline constexpr const char* kNotAFileNameReason = "the path is not a valid file name.";
inline constexpr const char* kNotUtf8Reason = "an argument is not valid UTF-8 text.";

inline std::string CannotStart(std::string_view program, std::string_view reason) {
    return "Cannot start \"" + std::string(program) + "\": " + std::string(reason);
}

inline std::string NullDeviceReason(std::string_view error) {
    return "cannot open /dev/null: " + std::string(error);
}

// A system error without a text of its own.
inline std::string SystemErrorReason(unsigned long code) {
    return "system error " + std::to_string(code);
}

// Why a recording's length is not known, and why an MP3 is not taken as
// holding the whole recording.
inline std::string CannotOpenRecording(std::string_view error) {
    return "the file cannot be opened: " + std::string(error);
}
inline std::string UnreadableRecording(std::string_view error) {
    return "the file is not audio that can be read: " + std::string(error);
}
inline std::string UnknownRecordingLength(std::string_view error) {
    return "the length of the recording could not be read (" + std::string(error) + ")";
}
inline constexpr const char* kNoMpegAudio = "it holds no MPEG audio";
inline std::string CannotOpenMp3(std::string_view error) {
    return "the MP3 cannot be opened: " + std::string(error);
}
inline std::string CannotDecodeMp3(std::string_view error) {
    return "the MP3 cannot be decoded: " + std::string(error);
}
inline constexpr const char* kNoRateOrChannels = "no sample rate or channels";

// How our reading of a WAV's chunks refuses it.
inline constexpr const char* kWavNoDs64 = "its RF64 header has no ds64 chunk";
inline constexpr const char* kWavTwoDataChunks = "it has two data chunks";
inline constexpr const char* kWavTwoFormatChunks = "it has two fmt chunks";
inline constexpr const char* kWavNoFormatChunk = "it has no fmt chunk";
inline constexpr const char* kWavNoDataChunk = "it has no data chunk";
inline std::string WavFormatTooShort() {
    return "its fmt chunk is too short";
}
inline std::string WavChunkUnreadable(unsigned long long offset) {
    return "its chunk at byte " + std::to_string(offset) + " cannot be read";
}
inline std::string WavChunkPastEnd(std::string_view id, unsigned long long offset) {
    return "its chunk \"" + std::string(id) + "\" at byte " + std::to_string(offset) +
           " runs past the end of the file";
}
inline std::string WavFormatTagName(unsigned tag) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex = "0x";
    for (int shift = 12; shift >= 0; shift -= 4)
        hex += digits[(tag >> shift) & 0xF];
    return "format tag " + hex;
}
inline std::string WavFormatUnreadable(unsigned tag, int channels, int sampleRate, int bits) {
    return "its format cannot be read (" + WavFormatTagName(tag) + ", " + std::to_string(channels) +
           " channels, " + std::to_string(sampleRate) + " Hz, " + std::to_string(bits) + " bits)";
}
inline std::string UnknownSampleFormat(int subtype) {
    return "sample format " + std::to_string(subtype);
}

// A figure with a decimal point whatever the locale (the window sets the user's).
inline std::string DecimalText(double value, int decimals = 1) {
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    return std::string(text, end);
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
    return std::string(sampleFormat) + ", " + std::to_string(channels) +
           (channels == 1 ? " channel, " : " channels, ") + std::to_string(sampleRate) + " Hz, " +
           DecimalText(seconds, 3) + " s";
}
inline std::string SndfileRefuses(std::string_view error) {
    return "refuses it (" + std::string(error) + ")";
}
// Ours: our reading of the chunks, or why it refuses them; libsndfile's the same.
inline std::string ReadersDisagree(std::string_view ours, std::string_view libsndfiles) {
    return "the WAV's chunks and libsndfile read it differently: its chunks: " + std::string(ours) +
           "; libsndfile: " + std::string(libsndfiles);
}
// The data size of the header against what the file holds, in seconds.
inline std::string HeaderClaimMismatch(double claimedSeconds, double heldSeconds,
                                       unsigned long long claimedBytes, unsigned long long heldBytes) {
    const auto [claimed, held] = TwoLengthsText(claimedSeconds, heldSeconds);
    if (claimed == held) // less than a millisecond apart
        return "the header says " + std::to_string(claimedBytes) + " bytes of audio, the file holds " +
               std::to_string(heldBytes);
    return "the header says " + claimed + " s, the file holds " + held + " s";
}

// Lengths in seconds, as the proof shows them.
inline std::string Mp3LengthMismatch(std::string_view mp3Seconds, std::string_view recordingSeconds) {
    return "the MP3 holds " + std::string(mp3Seconds) + " s of a " + std::string(recordingSeconds) +
           " s recording";
}
// The sound check: the MP3's loudness does not follow the recording's.
inline std::string Mp3SoundDiffers(int missedPercent) {
    return "the MP3 does not sound like the recording: its loudness misses the recording's in " +
           std::to_string(missedPercent) + " % of the time";
}
inline std::string Mp3LevelDiffers(double gainDb) {
    return "the MP3 does not sound like the recording: it is " + DecimalText(gainDb < 0 ? -gainDb : gainDb) +
           (gainDb < 0 ? " dB quieter" : " dB louder");
}

} // namespace vellomar
