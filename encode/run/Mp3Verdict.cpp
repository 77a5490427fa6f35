/*
 * Turns an ended encoder's outcome and the file it wrote into a PassResult. The checks run from
 * stop to encoder failure, unwritten file, wrong beginning and failed proof, and the first that
 * applies decides. Judging comes before publishing, so JudgeMp3 reads the temporary at WritePath,
 * while AlreadyEncoded reads Mp3Path.
 */
#include "Mp3Verdict.h"

#include "EncodeMessages.h"
#include "GenreText.h"
#include "Mp3Proof.h"
#include "OutputFile.h"
#include "OutputPublication.h"
#include "RecordingLength.h"
#include "RunReport.h"
#include "TextHelpers.h"

#include <csignal>
#include <filesystem>
#include <system_error>

namespace vellomar {
namespace {

Mp3Proof ProveKept(const std::string& mp3Path, const EncoderPass& pass, const std::string& genreText) {
    if (!genreText.empty())
        KeepGenreText(mp3Path, genreText);
    return ProveMp3(mp3Path, LengthOfRecording(pass.WavPath));
}

} // namespace

PassResult JudgeMp3(EncoderOutcome outcome, const EncoderPass& pass, const std::string& genreText) {
    const std::string& mp3Path = pass.WritePath;
    // A stop can arrive just after a clean end: Stopped with a normal exit and code 0 is cleared
    // here, while Stopped with code 1 stays stopped.
    if (outcome.Stopped && outcome.ExitedNormally && outcome.ExitCode == 0)
        outcome.Stopped = false;
    PassResult result;
    if (outcome.Stopped) {
        result.Stopped = true;
    } else if (!outcome.Succeeded()) {
        result.Reason = EncoderFailureReason(outcome);
        // lame says only that it could not write; the disk tells why.
        const std::filesystem::path folder = std::filesystem::u8path(mp3Path).parent_path();
        // A bare file name has an empty parent path, so the current folder's disk is asked
        // instead.
        if (outcome.Started && DiskIsFull(folder.empty() ? std::string(".") : TextOf(folder)))
            result.Reason = DiskFullReason(result.Reason);
    } else if (const FileStamp written = StampOf(mp3Path); !WrittenBetween(pass.Before, written)) {
        std::error_code error;
        const bool folderGone =
            !written.Exists && !std::filesystem::is_directory(std::filesystem::u8path(mp3Path).parent_path(), error);
        result.Reason = Tr(folderGone ? kOutputFolderGoneReason : kNoMp3Reason);
    } else if (!BeginsLikeMp3(mp3Path)) {
        result.Reason = Tr(kNotMp3Reason);
    } else if (const Mp3Proof proof = ProveKept(mp3Path, pass, genreText); !proof.Whole) {
        result.Reason = proof.Reason;
    } else {
        result.Encoded = true;
    }
    return result;
}

bool AlreadyEncoded(const EncoderPass& pass) {
    // Cheapest check first: the decoding proof runs only on a file that exists and begins like an
    // MP3.
    return StampOf(pass.Mp3Path).Exists && BeginsLikeMp3(pass.Mp3Path) &&
           ProveMp3(pass.Mp3Path, LengthOfRecording(pass.WavPath)).Whole;
}

bool EndedByStopSignal(const EncoderOutcome& outcome) {
    // An encoder that catches the signal and exits by itself does not count.
    if (!outcome.Started || outcome.ExitedNormally)
        return false;
#ifdef SIGHUP
    if (outcome.Signal == SIGHUP)
        return true;
#endif
    return outcome.Signal == SIGINT || outcome.Signal == SIGTERM;
}

} // namespace vellomar
