#pragma once

// Every text of the batch run and the encoder process that reaches the user:
// the start button's captions, the boxes of a run, the reasons a file did
// not go through and why an encoder could not be started. Texts built from
// numbers or names are small functions beside the fixed ones.

#include <string>
#include <string_view>

namespace vellomar {

// The start button's two captions.
inline constexpr const char* kStartCaption = "LAME `em!!";
inline constexpr const char* kShowParametersCaption = "Show Parameters!!";

// Boxes of a run.
inline constexpr const char* kLocationError = "You have to specify the location of LAME.EXE!";
// The second character is U+00B4, the acute accent, in UTF-8.
inline constexpr const char* kEmptyQueueError = "D\xC2\xB4Oh! You have to select a WAV file first!";
inline constexpr const char* kFinishedNotice = "Finished encoding of the selected WAV files!";
inline constexpr const char* kDeletedNotice = "In addition the WAV files have been deleted!";

// The counts of the closing notice when not every file went through.
inline std::string FailureCountsNotice(int failed, int passes, int encoded, int deleted, int kept) {
    const auto files = [](int count) {
        return std::to_string(count) + (count == 1 ? " WAV file" : " WAV files");
    };
    const auto hasHave = [](int count) { return std::string(count == 1 ? " has been " : " have been "); };
    // Every file encoded but a WAV that could not be deleted: the counts alone.
    const std::string failures = failed > 0 ? "The encoding of " + std::to_string(failed) + " of " +
                                                  files(passes) + " did not succeed!\n"
                                            : std::string();
    return failures + files(encoded) + hasHave(encoded) + "encoded, " + files(deleted) + hasHave(deleted) +
           "deleted and " + files(kept) + hasHave(kept) + "kept.";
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
// Lengths in seconds, as the proof shows them.
inline std::string Mp3LengthMismatch(std::string_view mp3Seconds, std::string_view recordingSeconds) {
    return "the MP3 holds " + std::string(mp3Seconds) + " s of a " + std::string(recordingSeconds) +
           " s recording";
}

} // namespace vellomar
