// How much does "Encodes at once" buy? Six 30-second stereo WAVs encoded by
// the real lame through the window's run (its start button) at 1 and at 2
// encoders at once, against the same commands started one after another
// directly. Everything in one run of this program; prints the figures.
//
//   build/bench/bench_parallel_run [rounds]      (offscreen, no display needed)
//
// Run it on a quiet machine: other work on the processors shows in every figure.

#include "CommandLine.h"
#include "EncoderProcess.h"
#include "FormControls.h"
#include "TFormMain.h"
#include "UserDialogs.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace vellomar;

namespace {

constexpr int kFiles = 6;
constexpr int kSeconds = 30;
constexpr const char* kLame = "/usr/bin/lame";

// A tone gliding over noise, so lame has real work on every frame.
void WriteWav(const fs::path& path, std::uint32_t seed) {
    const int rate = 44100, channels = 2, frames = rate * kSeconds;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(channels * 2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * channels);
    std::uint32_t noise = seed;
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        phase += 2 * M_PI * (220.0 + 660.0 * i / frames) / rate;
        for (int c = 0; c < channels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double value = 0.5 * std::sin(phase + c) + 0.2 * ((noise >> 16) / 32768.0 - 1.0);
            samples[static_cast<std::size_t>(i) * channels + c] = static_cast<std::int16_t>(value * 32000);
        }
    }
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * 2));
}

// Boxes are counted, never shown.
class SilentDialogs final : public IUserDialogs {
public:
    int boxes = 0;
    void ErrorBox(const QString& text) override {
        ++boxes;
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    }
    void InformationBox(const QString&) override { ++boxes; }
    void InformationBoxWithDetails(const QString& text, const QString& details) override {
        ++boxes;
        std::fprintf(stderr, "%s\n%s\n", qPrintable(text), qPrintable(details));
    }
    void PlainBox(const QString&) override { ++boxes; }
    bool Question(const QString&) override { return false; }
    QStringList OpenFiles(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString OpenFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString PickFolder(const QString&) override { return {}; }
    bool OpenUrl(const QUrl&) override { return false; }
};

double Seconds(const std::chrono::steady_clock::duration& d) {
    return std::chrono::duration<double>(d).count();
}

void RemoveMp3s(const std::vector<fs::path>& wavs) {
    for (const fs::path& wav : wavs)
        fs::remove(fs::path(wav).replace_extension(".mp3"));
}

double DirectLoop(const std::vector<fs::path>& wavs) {
    RemoveMp3s(wavs);
    TEncodeSettings settings;
    settings.Location = kLame;
    const EncoderCommand base = BuildBaseCommand(settings);
    const auto start = std::chrono::steady_clock::now();
    for (const fs::path& wav : wavs) {
        const EncoderOutcome outcome =
            RunEncoderProcess(BuildFileCommand(base, wav.string(), settings).Arguments());
        if (!outcome.Succeeded())
            std::fprintf(stderr, "lame failed on %s\n", wav.c_str());
    }
    return Seconds(std::chrono::steady_clock::now() - start);
}

double WindowRun(const std::vector<fs::path>& wavs, const fs::path& settingsFile, int atOnce) {
    RemoveMp3s(wavs);
    SilentDialogs dialogs;
    TFormMain form(&dialogs);
    form.SetSettingsFilePath(QString::fromStdString(settingsFile.string()));
    form.FormActivate(); // no file there: the defaults
    QWidget& u = form;
    Control<QLabel>(u, "Label_Location")->setText(QString::fromLatin1(kLame));
    Control<QSpinBox>(u, "SpinEdit_EncodesAtOnce")
        ->setMaximum(atOnce); // the bench asks for 2 even where one processor is all
    Control<QSpinBox>(u, "SpinEdit_EncodesAtOnce")->setValue(atOnce);
    for (const fs::path& wav : wavs)
        Control<QListWidget>(u, "ListBox_WAVFiles")->addItem(QString::fromStdString(wav.string()));
    const auto start = std::chrono::steady_clock::now();
    form.Button_LAMEemClick();
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (Control<QListWidget>(u, "ListBox_MP3Files")->count() != kFiles || dialogs.boxes != 1)
        std::fprintf(stderr, "the run did not go through: %d MP3s, %d boxes\n",
                     Control<QListWidget>(u, "ListBox_MP3Files")->count(), dialogs.boxes);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    const fs::path dir =
        fs::temp_directory_path() / ("vellomar-bench-parallel-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<fs::path> wavs;
    for (int i = 0; i < kFiles; ++i) {
        wavs.push_back(dir / ("Artist " + std::to_string(i + 1) + " - Title.wav"));
        WriteWav(wavs.back(), static_cast<std::uint32_t>(i + 1));
    }
    std::printf("%d WAVs of %d s stereo, %u processors, %d rounds (fastest of each kept)\n", kFiles, kSeconds,
                std::thread::hardware_concurrency(), rounds);

    double direct = 1e9, one = 1e9, two = 1e9;
    for (int round = 1; round <= rounds; ++round) {
        const double d = DirectLoop(wavs);
        const double k1 = WindowRun(wavs, dir / "SETTINGS.INI", 1);
        const double k2 = WindowRun(wavs, dir / "SETTINGS.INI", 2);
        std::printf("round %d: direct %.2f s, window K=1 %.2f s, window K=2 %.2f s\n", round, d, k1, k2);
        std::fflush(stdout);
        direct = std::min(direct, d);
        one = std::min(one, k1);
        two = std::min(two, k2);
    }
    std::printf("direct loop %.2f s; K=1 %.2f s (%.3fx the direct loop); K=2 %.2f s (%.3fx)\n", direct, one,
                one / direct, two, two / direct);
    fs::remove_all(dir);
    return 0;
}
