// What does the window's run cost beside lame itself, and how much does
// "Encodes at once" buy? WAVs encoded by the real lame through the window's
// run (its start button) at 1 and at 2 encoders at once, against the same
// argument lists started one after another directly, all in one run of this
// program. Three sets: six 30 s WAVs, 100 of 1 s and 1,000 of 0.2 s. Prints
// the fastest round's times, their ratios to the direct loop, and the
// window's own processor time per file (the encoders' excluded). The same
// lists started two at a time directly show how far two processors carry
// lame alone: short files do not halve, since starting a process does not.
//
//   build/bench/bench_parallel_run [rounds] [set...]   (sets: long short tiny;
//                                                       offscreen, no display needed)
//   QT_QPA_PLATFORM=xcb xvfb-run -a build/bench/bench_parallel_run ...   (a real X window)
//   build/bench/bench_parallel_run 1 short only1   (the window at 1 at once alone, nothing
//                                                   else: for a profiler; only2 likewise)
//   QT_QPA_PLATFORM=xcb xvfb-run -a build/bench/bench_parallel_run 3 terminal
//       (the window's run against `vellomar --encode` on the same 1,000 files of 0.2 s and
//        100 of 1 s, at one and two at once: wall time and processor time, lame's included)
//
// Run it on a quiet machine: other work on the processors shows in every figure.

#include "CommandLine.h"
#include "FakeUserDialogs.h"
#include "FormControls.h"
#include "TFormMain.h"

#include <QApplication>
#include <QProgressBar>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace vellomar;

namespace {

constexpr const char* kLame = "/usr/bin/lame";

struct Set {
    const char* Name;
    int Files;
    double Seconds;
};
constexpr Set kSets[] = {{"long", 6, 30.0}, {"short", 100, 1.0}, {"tiny", 1000, 0.2}};

// A tone gliding over noise, so lame has real work on every frame.
void WriteWav(const fs::path& path, std::uint32_t seed, double seconds) {
    const int rate = 44100, channels = 2, frames = static_cast<int>(rate * seconds);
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

double Seconds(const std::chrono::steady_clock::duration& d) {
    return std::chrono::duration<double>(d).count();
}

void RemoveMp3s(const std::vector<fs::path>& wavs) {
    for (const fs::path& wav : wavs)
        fs::remove(fs::path(wav).replace_extension(".mp3"));
}

// User and system time of a resource usage, in seconds.
double CpuSeconds(const rusage& usage) {
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor time of this process alone, its children excluded.
double OwnCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

// lame alone: each argument list started with posix_spawn and waited for
// with waitpid, its output to the null device, as a shell loop would; with
// atOnce 2 as `xargs -P2` would, which shows what two processors give lame
// itself. Also notes this process's own processor time per file: what
// starting and waiting for lame costs any program.
struct LoopFigures {
    double Seconds = 0;
    double CpuPerFile = 0; // seconds
};

LoopFigures DirectLoop(const std::vector<fs::path>& wavs, int atOnce) {
    RemoveMp3s(wavs);
    TEncodeSettings settings;
    settings.Location = kLame;
    const EncoderCommand base = BuildBaseCommand(settings);
    std::vector<std::vector<std::string>> commands;
    for (const fs::path& wav : wavs)
        commands.push_back(BuildFileCommand(base, wav.string(), settings).Arguments());
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    int running = 0;
    const auto waitOne = [&running] {
        int status = 0;
        if (::waitpid(-1, &status, 0) <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "lame failed\n");
        --running;
    };
    const double cpuBefore = OwnCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (const std::vector<std::string>& command : commands) {
        std::vector<char*> argv;
        for (const std::string& argument : command)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (running == atOnce)
            waitOne();
        pid_t pid = 0;
        if (posix_spawn(&pid, kLame, &quiet, nullptr, argv.data(), environ) != 0)
            std::fprintf(stderr, "lame could not be started\n");
        else
            ++running;
    }
    while (running > 0)
        waitOne();
    LoopFigures figures;
    figures.Seconds = Seconds(std::chrono::steady_clock::now() - start);
    figures.CpuPerFile = (OwnCpuSeconds() - cpuBefore) / static_cast<double>(wavs.size());
    posix_spawn_file_actions_destroy(&quiet);
    return figures;
}

// Processor time of the children waited for (the encoders, and what they waited for).
double ChildrenCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return CpuSeconds(usage);
}

// `vellomar --encode` on the same files with the same settings (lame at its
// path, the rest the defaults), its lines to the null device as in a log:
// its wall time, and its processor time with its encoders'.
struct TerminalFigures {
    double Seconds = 0;
    double AllCpu = 0;
};

TerminalFigures TerminalRun(const std::vector<fs::path>& wavs, const fs::path& settingsFile, int atOnce) {
    RemoveMp3s(wavs);
    std::ofstream(settingsFile) << "[Primary Settings]\nLocation of LAME.EXE=" << kLame << "\n";
    std::vector<std::string> arguments = {VELLOMAR_PROGRAM,      "--encode", "--settings",
                                          settingsFile.string(), "--jobs",   std::to_string(atOnce)};
    for (const fs::path& wav : wavs)
        arguments.push_back(wav.string());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    TerminalFigures figures;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, VELLOMAR_PROGRAM, &quiet, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "%s could not be started\n", VELLOMAR_PROGRAM);
        return figures;
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    figures.Seconds = Seconds(std::chrono::steady_clock::now() - start);
    figures.AllCpu = CpuSeconds(usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "the terminal run did not go through (status %d)\n", status);
    posix_spawn_file_actions_destroy(&quiet);
    fs::remove(settingsFile);
    return figures;
}

// Of that, the time in the kernel.
double OwnSystemSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
}

// Processor time of the calling thread alone.
double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Counts the paints of the widgets the run changes all the time, to see the
// pacing of their repaints hold.
class PaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct WindowFigures {
    double Seconds = 0;
    double AllCpu = 0;              // seconds in all: this process and the encoders
    double CpuPerFile = 0;          // seconds, every thread of this process
    double SystemPerFile = 0;       // of that, in the kernel
    double WindowThreadPerFile = 0; // of that, the window's own thread
    double ListPaintsPerSecond = 0; // of the WAV list, the MP3 list and the gauge together
};

WindowFigures WindowRun(const std::vector<fs::path>& wavs, const fs::path& settingsFile, int atOnce) {
    RemoveMp3s(wavs);
    // Boxes are counted, never shown; an error or a warning is printed.
    vellomar::testing::FakeUserDialogs dialogs;
    dialogs.onBox = [](const vellomar::testing::FakeUserDialogs::Box& box) {
        if (box.kind == vellomar::testing::FakeUserDialogs::Kind::Error ||
            box.kind == vellomar::testing::FakeUserDialogs::Kind::Warning)
            std::fprintf(stderr, "%s\n%s\n", qPrintable(box.text), qPrintable(box.details));
    };
    TFormMain form(&dialogs);
    form.SetSettingsFilePath(QString::fromStdString(settingsFile.string()));
    // Shown, as the user has it: the lists, the gauge and the title repaint
    // during the run (under Xvfb the X server's part is not counted). The
    // settings load (no file there: the defaults) before the controls are set.
    form.show();
    const auto shownBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(form.windowHandle() && form.windowHandle()->isExposed() && form.Activated()) &&
           std::chrono::steady_clock::now() < shownBy) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!form.Activated())
        form.FormActivate();
    QWidget& u = form;
    Control<QLabel>(u, "Label_Location")->setText(QString::fromLatin1(kLame));
    Control<QSpinBox>(u, "SpinEdit_EncodesAtOnce")
        ->setMaximum(atOnce); // the bench asks for 2 even where one processor is all
    Control<QSpinBox>(u, "SpinEdit_EncodesAtOnce")->setValue(atOnce);
    for (const fs::path& wav : wavs)
        Control<QListWidget>(u, "ListBox_WAVFiles")->addItem(QString::fromStdString(wav.string()));
    QCoreApplication::processEvents();
    PaintCounter counter;
    for (QWidget* changing : {static_cast<QWidget*>(Control<QListWidget>(u, "ListBox_WAVFiles")->viewport()),
                              static_cast<QWidget*>(Control<QListWidget>(u, "ListBox_MP3Files")->viewport()),
                              static_cast<QWidget*>(Control<QProgressBar>(u, "Gauge"))})
        changing->installEventFilter(&counter);
    const double cpuBefore = OwnCpuSeconds();
    const double systemBefore = OwnSystemSeconds();
    const double threadBefore = ThreadCpuSeconds();
    const double encodersBefore = ChildrenCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    form.Button_LAMEemClick();
    WindowFigures figures;
    figures.Seconds = Seconds(std::chrono::steady_clock::now() - start);
    figures.AllCpu = OwnCpuSeconds() - cpuBefore + ChildrenCpuSeconds() - encodersBefore;
    figures.CpuPerFile = (OwnCpuSeconds() - cpuBefore) / static_cast<double>(wavs.size());
    figures.SystemPerFile = (OwnSystemSeconds() - systemBefore) / static_cast<double>(wavs.size());
    figures.WindowThreadPerFile = (ThreadCpuSeconds() - threadBefore) / static_cast<double>(wavs.size());
    figures.ListPaintsPerSecond = counter.paints / figures.Seconds;
    if (Control<QListWidget>(u, "ListBox_MP3Files")->count() != static_cast<int>(wavs.size()) ||
        dialogs.boxes.size() != 1)
        std::fprintf(stderr, "the run did not go through: %d MP3s, %d boxes\n",
                     Control<QListWidget>(u, "ListBox_MP3Files")->count(),
                     static_cast<int>(dialogs.boxes.size()));
    return figures;
}

// The window's run against the terminal's, alternating within each round so
// that a change of the machine's load falls on both alike.
void AgainstTerminal(const Set& set, int rounds) {
    const fs::path dir = fs::temp_directory_path() /
                         ("vellomar-bench-" + std::string(set.Name) + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<fs::path> wavs;
    for (int i = 0; i < set.Files; ++i) {
        wavs.push_back(dir / ("Artist " + std::to_string(i + 1) + " - Title.wav"));
        WriteWav(wavs.back(), static_cast<std::uint32_t>(i + 1), set.Seconds);
    }
    std::printf("\n%s: %d WAVs of %.1f s stereo, window against terminal, %d rounds (fastest of each kept)\n",
                set.Name, set.Files, set.Seconds, rounds);
    for (const int atOnce : {1, 2}) {
        double window = 1e9, terminal = 1e9, windowCpu = 1e9, terminalCpu = 1e9;
        for (int round = 1; round <= rounds; ++round) {
            const WindowFigures w = WindowRun(wavs, dir / "SETTINGS.INI", atOnce);
            const TerminalFigures t = TerminalRun(wavs, dir / "terminal.ini", atOnce);
            std::printf("round %d, %d at once: window %.2f s (%.2f s CPU), terminal %.2f s (%.2f s CPU)\n",
                        round, atOnce, w.Seconds, w.AllCpu, t.Seconds, t.AllCpu);
            std::fflush(stdout);
            window = std::min(window, w.Seconds);
            terminal = std::min(terminal, t.Seconds);
            windowCpu = std::min(windowCpu, w.AllCpu);
            terminalCpu = std::min(terminalCpu, t.AllCpu);
        }
        std::printf("%s, %d at once: window %.2f s, terminal %.2f s: %.3fx; CPU with lame's %.2f s against "
                    "%.2f s: %.3fx\n",
                    set.Name, atOnce, window, terminal, window / terminal, windowCpu, terminalCpu,
                    windowCpu / terminalCpu);
    }
    fs::remove_all(dir);
}

void Measure(const Set& set, int rounds, int windowOnly) {
    const fs::path dir = fs::temp_directory_path() /
                         ("vellomar-bench-" + std::string(set.Name) + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<fs::path> wavs;
    for (int i = 0; i < set.Files; ++i) {
        wavs.push_back(dir / ("Artist " + std::to_string(i + 1) + " - Title.wav"));
        WriteWav(wavs.back(), static_cast<std::uint32_t>(i + 1), set.Seconds);
    }
    std::printf("\n%s: %d WAVs of %.1f s stereo, %u processors, %d rounds (fastest of each kept)\n", set.Name,
                set.Files, set.Seconds, std::thread::hardware_concurrency(), rounds);

    if (windowOnly > 0) {
        for (int round = 1; round <= rounds; ++round) {
            const WindowFigures k = WindowRun(wavs, dir / "SETTINGS.INI", windowOnly);
            std::printf("round %d: window K=%d %.2f s (%.2f ms own CPU per file, %.2f ms of it the window's "
                        "thread, %.2f ms in the kernel; %.1f paints a second)\n",
                        round, windowOnly, k.Seconds, k.CpuPerFile * 1e3, k.WindowThreadPerFile * 1e3,
                        k.SystemPerFile * 1e3, k.ListPaintsPerSecond);
        }
        fs::remove_all(dir);
        return;
    }
    double direct = 1e9, directTwo = 1e9, directCpu = 1e9;
    WindowFigures one{1e9, 0}, two{1e9, 0};
    for (int round = 1; round <= rounds; ++round) {
        const LoopFigures alone = DirectLoop(wavs, 1);
        const double d = alone.Seconds;
        const double d2 = DirectLoop(wavs, 2).Seconds;
        directCpu = std::min(directCpu, alone.CpuPerFile);
        const WindowFigures k1 = WindowRun(wavs, dir / "SETTINGS.INI", 1);
        const WindowFigures k2 = WindowRun(wavs, dir / "SETTINGS.INI", 2);
        std::printf(
            "round %d: direct %.2f s (2 at once %.2f s), window K=1 %.2f s (%.2f ms own CPU per file, "
            "%.2f ms of it the window's thread; %.1f paints a second), window K=2 %.2f s (%.2f ms, %.2f ms; "
            "%.1f)\n",
            round, d, d2, k1.Seconds, k1.CpuPerFile * 1e3, k1.WindowThreadPerFile * 1e3,
            k1.ListPaintsPerSecond, k2.Seconds, k2.CpuPerFile * 1e3, k2.WindowThreadPerFile * 1e3,
            k2.ListPaintsPerSecond);
        std::fflush(stdout);
        direct = std::min(direct, d);
        directTwo = std::min(directTwo, d2);
        if (k1.Seconds < one.Seconds)
            one = k1;
        if (k2.Seconds < two.Seconds)
            two = k2;
    }
    std::printf("%s: direct loop %.2f s (%.2f ms own CPU per file); K=1 %.2f s (%.3fx the direct loop, %.2f ms "
                "own CPU per file, %.2f ms the window's thread); K=2 %.2f s (%.3fx, %.2f ms, %.2f ms); lame alone 2 at "
                "once %.3fx\n",
                set.Name, direct, directCpu * 1e3, one.Seconds, one.Seconds / direct, one.CpuPerFile * 1e3,
                one.WindowThreadPerFile * 1e3, two.Seconds, two.Seconds / direct, two.CpuPerFile * 1e3,
                two.WindowThreadPerFile * 1e3, directTwo / direct);
    fs::remove_all(dir);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    int windowOnly = 0;
    bool anySet = false;
    // The window keeps a report of each run: the bench's go into a folder of its own.
    const fs::path state = fs::temp_directory_path() / ("vellomar-bench-state-" + std::to_string(::getpid()));
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state.string()));
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "terminal") {
            for (const Set& set : kSets)
                if (std::string(set.Name) != "long")
                    AgainstTerminal(set, rounds);
            fs::remove_all(state);
            return 0;
        }
        if (word == "only1" || word == "only2")
            windowOnly = word.back() - '0';
        else
            anySet = true;
    }
    for (const Set& set : kSets) {
        bool wanted = !anySet;
        for (int i = 2; i < argc; ++i)
            wanted = wanted || std::string(argv[i]) == set.Name;
        if (wanted)
            Measure(set, rounds, windowOnly);
    }
    fs::remove_all(state);
    return 0;
}
