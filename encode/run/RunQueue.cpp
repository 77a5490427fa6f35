#include "RunQueue.h"

#include "BatchRun.h"
#include "CommandLine.h"
#include "LibraryRoots.h"
#include "SourceTags.h"

namespace vellomar {
namespace {

// The queued sources, each with the library root its structure is kept
// from while the structure is kept; `record` adds the added folders that no
// recorded root holds to the output folder's marker.
std::vector<QueuedSource> QueuedSources(const IRunQueueHost& host, int count, const TEncodeSettings& s,
                                        bool record) {
    std::vector<QueuedSource> sources;
    for (int i = 0; i < count; ++i)
        sources.push_back({host.WavAt(i), host.AddedFolderAt(i), {}});
    if (!s.KeepFolderStructure || s.MP3Dir.empty())
        return sources;
    LibraryRoots roots = LibraryRoots::Read(s.MP3Dir);
    for (const QueuedSource& source : sources)
        roots.Add(source.AddedFolder);
    for (QueuedSource& source : sources)
        source.LibraryRoot = roots.RootOf(source);
    if (record)
        roots.Save(s.MP3Dir);
    return sources;
}

} // namespace

std::unique_ptr<EncoderProcess>
IRunQueueHost::StartEncoder(const EncoderPass&, const std::vector<std::string>& arguments, bool showOutput) {
    return std::make_unique<EncoderProcess>(arguments, showOutput);
}

void IRunQueueHost::EncoderEnded(const EncoderPass&) {}

std::string IRunQueueHost::AddedFolderAt(int) const {
    return {};
}

void IRunQueueHost::WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds,
                                    const std::vector<std::intptr_t>& alsoWakeOn) {
    vellomar::WaitForEncoders(running, milliseconds, alsoWakeOn);
}

RunSummary RunQueue(IRunQueueHost& host, IDisk& disk) {
    const int count = host.WavCount();
    host.SetGauge(0, count);

    const TEncodeSettings settings = host.ReadSettings();
    if (!IsEncoderLocation(settings.Location)) {
        host.ErrorBox(Tr(kLocationError));
        return {};
    }
    const EncoderCommand base = BuildBaseCommand(settings);
    if (count < 1) {
        host.ErrorBox(Tr(kEmptyQueueError));
        return {};
    }

    if (host.ModeCaption() == Tr(kShowParametersCaption)) {
        // Nothing leaves the queue here, so pass i shows the i-th entry. The
        // user may end a long series at any box.
        const std::vector<QueuedSource> sources = QueuedSources(host, count, settings, false);
        const int shown = static_cast<int>(sources.size());
        for (int i = 0; i < shown; ++i) {
            const QueuedSource& source = sources[static_cast<std::size_t>(i)];
            if (!host.CommandBox(BuildFileCommand(base, source, settings, ReadSourceTags(source.Path)).Text(), i + 1,
                                 shown))
                break;
        }
        return {};
    }

    const int atOnce = NearestEncodesAtOnce(settings.EncodesAtOnce, kMostEncodesAtOnce);
    return BatchRun(host, disk, settings, base, QueuedSources(host, count, settings, true), atOnce).Run();
}

} // namespace vellomar
