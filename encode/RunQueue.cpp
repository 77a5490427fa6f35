#include "RunQueue.h"

#include "CommandLine.h"
#include "NameRules.h"

#include <filesystem>
#include <system_error>

namespace vellomar {
namespace {

// An MP3 that is there and not empty: the only sign we trust that the
// encoder's work exists before its source may be deleted.
bool Mp3Written(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), error);
    return !error && size > 0;
}

// Deletes the WAV of this pass itself, never a name derived from it.
bool DeleteWav(const std::string& wavPath) {
    std::error_code error;
    return std::filesystem::remove(std::filesystem::u8path(wavPath), error) && !error;
}

std::string Files(int count) {
    return count == 1 ? "1 WAV file" : std::to_string(count) + " WAV files";
}

} // namespace

std::string KeptWavNotice(int kept) {
    return Files(kept) + (kept == 1 ? " has been kept because its encoding did not succeed!"
                                    : " have been kept because their encoding did not succeed!");
}

std::string FailedEncodingNotice(int failed) {
    return "The encoding of " + Files(failed) + " did not succeed!";
}

void RunQueue(IRunQueueHost& host) {
    const int count = host.WavCount();
    host.SetGauge(0, count);

    const TEncodeSettings settings = host.ReadSettings();
    if (!IsEncoderLocation(settings.Location)) {
        host.ErrorBox(kLocationError);
        return;
    }
    const EncoderCommand base = BuildBaseCommand(settings);
    if (count < 1) {
        host.ErrorBox(kEmptyQueueError);
        return;
    }

    if (host.ModeCaption() == kShowParametersCaption) {
        // Nothing leaves the queue here, so pass i shows the i-th entry.
        for (int pass = 0; pass < count; ++pass)
            host.PlainBox(BuildFileCommand(base, host.WavAt(pass), settings).Text());
        return;
    }

    int deleted = 0;
    int failed = 0;
    int kept = 0; // failed while "Delete WAV File" is on, and the WAV is still there
    std::string startError;
    for (int pass = 0; pass < count; ++pass) {
        const std::string wavPath = host.WavAt(0);
        const EncoderCommand command = BuildFileCommand(base, wavPath, settings);
        const EncoderOutcome outcome = host.RunEncoder(EncoderPass{wavPath, pass + 1, count},
                                                       command.Arguments(), settings.ShowLAMEWindow);
        const std::string mp3Path = OutputPathFor(wavPath, settings.MP3Dir);
        const bool encoded = outcome.Succeeded() && mp3Path != wavPath && Mp3Written(mp3Path);
        if (!encoded) {
            ++failed;
            // A WAV queued twice is gone after its first pass: never claim it was kept.
            std::error_code error;
            if (settings.DeleteWAVFile && std::filesystem::exists(std::filesystem::u8path(wavPath), error))
                ++kept;
        }
        if (!outcome.Started && startError.empty())
            startError = outcome.StartError;

        host.AppendMp3(ListNameFor(wavPath));
        host.RemoveFirstWav();
        host.SetGauge(pass + 1, count);

        // A failed deletion is silent; it only keeps the closing claim honest.
        if (settings.DeleteWAVFile && encoded && DeleteWav(wavPath))
            ++deleted;

        if (host.WavCount() == 0) {
            host.InformationBox(kFinishedNotice);
            if (settings.DeleteWAVFile && deleted == pass + 1)
                host.InformationBox(kDeletedNotice);
            if (failed > 0) {
                std::string notice = kept > 0 ? KeptWavNotice(kept) : std::string();
                if (failed > kept)
                    notice += (notice.empty() ? "" : "\n") + FailedEncodingNotice(failed - kept);
                if (!startError.empty())
                    notice += "\n\nThe encoder could not be started: " + startError;
                host.InformationBox(notice);
            }
        }
    }
}

} // namespace vellomar
