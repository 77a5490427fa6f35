// What does proving an MP3 whole cost next to encoding it? A 30-second stereo
// 44.1 kHz WAV is encoded once with /usr/bin/lame at the program's default
// settings; then lame's encoding and the whole proof are timed in processor
// time, and their ratio printed. The proof: the WAV's chunk structure read
// and checked against its size, libsndfile's reading of every sample (the
// true length, the loudness envelope) compared with ours, the MP3 decoded to
// its end with libmpg123, its length and its loudness envelope compared
// with the recording's.

#include "EncoderProcess.h"
#include "Mp3Proof.h"
#include "RecordingLength.h"
#include "WavWriter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Files {
    std::string Wav;
    std::string Mp3;
    std::vector<std::string> Lame;
};

const Files& SetUpOnce() {
    static const Files files = [] {
        const fs::path dir = fs::temp_directory_path() / "vellomar-bench-proof";
        fs::create_directories(dir);
        Files made{(dir / "Artist - Title.wav").string(), (dir / "Artist - Title.mp3").string(), {}};
        if (!vellomar::testing::WriteToneWav(made.Wav, 30.0))
            std::cerr << "cannot write " << made.Wav << "\n";
        made.Lame = {"/usr/bin/lame", "--quiet", "-h", "-m", "j", "-b", "128", made.Wav, made.Mp3};
        if (!vellomar::RunEncoderProcess(made.Lame).Succeeded())
            std::cerr << "/usr/bin/lame failed\n";
        return made;
    }();
    return files;
}

// Processor time of the encoder (a child process), user and system: on a
// machine shared with other work, wall-clock time says more about the others.
double ChildProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_Lame(benchmark::State& state) {
    const Files& files = SetUpOnce();
    for (auto _ : state) {
        const double before = ChildProcessorSeconds();
        benchmark::DoNotOptimize(vellomar::RunEncoderProcess(files.Lame));
        state.SetIterationTime(ChildProcessorSeconds() - before);
    }
}

void BM_Proof(benchmark::State& state) {
    const Files& files = SetUpOnce();
    for (auto _ : state) {
        const vellomar::Mp3Proof proof =
            vellomar::ProveMp3(files.Mp3, vellomar::LengthOfRecording(files.Wav));
        if (!proof.Whole)
            state.SkipWithError(proof.Reason.c_str());
        benchmark::DoNotOptimize(proof);
    }
}

// BM_Lame's "Time" is the encoder's processor time; BM_Proof's "CPU" is the proof's.
BENCHMARK(BM_Lame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5.0);
BENCHMARK(BM_Proof)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> milliseconds; // processor time
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            milliseconds[run.run_name.function_name] = run.run_name.function_name == "BM_Lame"
                                                           ? run.GetAdjustedRealTime()
                                                           : run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double lame = reporter.milliseconds["BM_Lame"];
    const double proof = reporter.milliseconds["BM_Proof"];
    if (lame > 0 && proof > 0)
        std::printf("\n30 s stereo at 128 kbit/s, processor time: lame %.0f ms, proof %.1f ms, proof / lame "
                    "%.1f %%\n",
                    lame, proof, 100.0 * proof / lame);
    fs::remove_all(fs::temp_directory_path() / "vellomar-bench-proof");
    return 0;
}
