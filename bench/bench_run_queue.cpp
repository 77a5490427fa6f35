// What does the batch run add per file on top of starting the encoder?
// A run of 200 files through RunQueue with an encoder that exits at once,
// against starting that encoder 200 times directly (posix_spawn, waitpid).
// Prints the ratio.

#include "CommandLine.h"
#include "RunHostDouble.h"
#include "RunQueue.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vellomar;

namespace {

constexpr int kFiles = 200;

std::vector<std::string> QueuePaths() {
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i)
        paths.push_back("/tmp/vellomar-bench/Artist " + std::to_string(i) + " - Title.wav");
    return paths;
}

void BM_RunQueue(benchmark::State& state) {
    const auto paths = QueuePaths();
    for (auto _ : state) {
        vellomar::testing::RunHostDouble host; // the tests' window double, logging nothing
        host.recordCalls = false;
        host.settings.Location = INSTANT_LAME;
        host.wavs = paths;
        RunQueue(host);
        benchmark::DoNotOptimize(host.mp3s.data());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

// The encoder started directly, as a shell loop would: posix_spawn and
// waitpid, its output to the null device, no polling in between.
void BM_DirectStarts(benchmark::State& state) {
    TEncodeSettings settings;
    settings.Location = INSTANT_LAME;
    const auto arguments =
        BuildFileCommand(BuildBaseCommand(settings), QueuePaths().front(), settings).Arguments();
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            pid_t pid = 0;
            int status = 0;
            if (posix_spawn(&pid, INSTANT_LAME, &quiet, nullptr, argv.data(), environ) != 0 ||
                ::waitpid(pid, &status, 0) != pid) {
                state.SkipWithError("the encoder could not be started");
                break;
            }
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(BM_RunQueue)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DirectStarts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps each benchmark's mean time per iteration to print the ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double run = reporter.seconds["BM_RunQueue/min_time:2.000"];
    const double direct = reporter.seconds["BM_DirectStarts/min_time:2.000"];
    if (run > 0 && direct > 0) {
        std::cout << "\n"
                  << kFiles << " files: run " << run << " ms, direct starts " << direct << " ms, ratio "
                  << run / direct << " (" << (run - direct) * 1000.0 / kFiles << " us of our own per file)\n";
    }
    return 0;
}
