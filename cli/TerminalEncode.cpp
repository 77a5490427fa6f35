#include "TerminalEncode.h"

#include "EncodeMessages.h"
#include "EncodeOptions.h"
#include "EncoderSearch.h"
#include "JsonLinesReport.h"
#include "RunInputs.h"
#include "SettingsFile.h"
#include "StopSignals.h"
#include "TerminalRunHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace vellomar::cli {

namespace {

void Complain(const std::string& text) {
    std::fprintf(stderr, "vellomar: %s\n", Printable(text).c_str());
}

bool OnTerminal() {
#ifdef _WIN32
    return ::_isatty(::_fileno(stdout)) != 0;
#else
    return ::isatty(STDOUT_FILENO) == 1;
#endif
}

int TerminalWidth() {
#ifndef _WIN32
    winsize size{};
    // A terminal may answer with 0 columns when it does not know its size; that falls through to
    // 80 too.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return 80;
}

Console ConsoleHere() {
    Console console;
    const char* term = std::getenv("TERM");
    const bool dumb = term && std::strcmp(term, "dumb") == 0;
    console.Live = OnTerminal() && !dumb;
    console.Colour = console.Live && std::getenv("NO_COLOR") == nullptr;
    console.Width = TerminalWidth;
    // For tests only: a shorter pace of the log's progress lines (never
    // under a second), so a test needs no half-minute file.
    if (const char* seconds = std::getenv("VELLOMAR_TEST_PROGRESS_SECONDS"))
        console.ProgressEvery = std::chrono::seconds(std::max(1, std::atoi(seconds)));
    return console;
}

std::string WithBold(const std::string& text, bool colour) {
    return colour ? "\x1b[1m" + text + "\x1b[0m" : text;
}

} // namespace

int EncodeFromTerminal(const std::vector<std::string>& arguments) {
    const EncodeOptionsParse parse = ParseEncodeOptions(arguments);
    if (!parse.Ok) {
        Complain(parse.Error);
        std::fputs(Tr("Try 'vellomar --encode --help' for more information.\n").c_str(), stderr);
        return kWrongRequest;
    }
    const EncodeOptions& options = parse.Options;
    if (options.Help) {
        std::fputs(EncodeHelpText().c_str(), stdout);
        return kAllThrough;
    }

    RunSettings settings =
        LoadRunSettings(options.SettingsFile, SettingsFilePaths().Load, options.BuiltInSettings);
    if (!settings.Ok) {
        Complain(settings.Message);
        return kWrongRequest;
    }
    ApplyOverrides(options, settings.Settings);
    if (const std::string problem = ChooseEncoder(options, settings.Settings, EncoderOnSystemPath);
        !problem.empty()) {
        Complain(problem);
        return kWrongRequest;
    }
    if (const std::string problem = IneffectiveOverride(options, settings.Settings); !problem.empty()) {
        Complain(problem);
        return kWrongRequest;
    }
    // Which settings a run without a file uses, said once.
    if (settings.BuiltIn && !options.Quiet)
        std::fprintf(
            stderr, "%s\n",
            Printable(BuiltInSettingsLine(options.BuiltInSettings, settings.Settings.Location)).c_str());

    const RunSources sources = CollectSources(options.Paths);
    for (const std::string& problem : sources.Problems)
        Complain(problem);
    if (!sources.Problems.empty())
        return kWrongRequest;
    if (!options.ShowCommands) {
        if (const std::string problem =
                OutputFolderProblem(settings.Settings, options.OutputFolder.has_value());
            !problem.empty()) {
            Complain(problem);
            return kWrongRequest;
        }
    }
    // Made before the first encoder starts, so a report that cannot be
    // written stops the run here; a run with nothing to do leaves it empty.
    std::unique_ptr<JsonLinesReport> report;
    if (options.ReportFile && !options.ShowCommands) {
        std::string error;
        report = JsonLinesReport::Create(*options.ReportFile, error);
        if (!report) {
            Complain(ReportNotCreated(*options.ReportFile, error));
            return kWrongRequest;
        }
    }

    for (const std::string& folder : sources.Unreadable)
        Complain(folder);
    for (const std::string& folder : sources.EmptyFolders)
        Complain(Format(Tr("%1: no WAV, FLAC, AIFF, Ogg or Opus file in this folder"), {folder}));
    // A folder that could not be read leaves its recordings unencoded: the
    // run ends as one in which a file failed.
    const int throughStatus = sources.Unreadable.empty() ? kAllThrough : kSomeFailed;
    if (sources.Files.empty())
        return throughStatus; // nothing to do is no failure: a folder whose files all went earlier

    // A closed output pipe no longer kills the program either: the run goes
    // on and its exit status still tells.
    const StopSignals stop({.HangUpStops = true, .SurviveClosedPipe = true});
    Console console = ConsoleHere();
    console.Quiet = options.Quiet;
    TerminalRunHost host(settings.Settings, sources.Files, sources.Shown, options.ShowCommands, stop,
                         console);
    host.WriteReportTo(report.get());
    RunSummary summary;
    try {
        summary = RunQueue(host);
    } catch (const std::exception& failure) {
        host.ClearStatus();
        Complain(failure.what());
        return kSomeFailed;
    }
    host.ClearStatus();
    if (host.Refused()) {
        if (settings.Settings.Location.empty())
            Complain(Tr(kNoEncoderOnPath));
        else if (options.Encoder)
            Complain(Tr("The encoder comes from --encoder."));
        else
            Complain(Format(Tr("The settings come from %1."), {Utf8Of(settings.File)}));
        return kWrongRequest;
    }
    // A stop after every file went through counts as finished.
    if (summary.Stopped || (stop.Arrived() && summary.StillQueued > 0)) {
        if (summary.Ran)
            std::printf("%s\n", WithBold(StoppedCountsNotice(summary.Encoded, summary.StillQueued,
                                                             summary.Interrupted),
                                         console.Colour)
                                    .c_str());
        std::fflush(stdout);
        return kStopped;
    }
    if (!summary.Ran) // the commands were shown
        return kAllThrough;
    std::string closing = host.ClosingNotice();
    if (!host.ClosingHasCounts())
        closing += '\n' + RunCountsNotice(summary.Encoded, summary.Deleted, summary.Kept, summary.AllWav);
    std::printf("%s\n", WithBold(closing, console.Colour).c_str());
    std::fflush(stdout);
    return host.AnyFailed() ? kSomeFailed : throughStatus;
}

} // namespace vellomar::cli
