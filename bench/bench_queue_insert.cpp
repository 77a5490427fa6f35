// Adding many WAV files at once: the add button of the real window, answered
// by the tests' dialog stand-in, which returns 10,000 paths in a shuffled order.

#include "AppInfo.h"
#include "FakeUserDialogs.h"
#include "FormControls.h"
#include "Offscreen.h"
#include "QueueOrder.h"
#include "TFormMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// Each path is distinct because the track number is `i` itself: 100 gives "Album 3/Track
// 00100.wav". The fixed seed below repeats the same shuffle on every run, so timings stay
// comparable.
QStringList ShuffledPaths(int count) {
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i)
        paths << QStringLiteral("/home/user/Music/Album %1/Track %2.wav")
                     .arg(i % 97)
                     .arg(i, 5, 10, QChar(u'0'));
    std::mt19937 random(2000);
    std::shuffle(paths.begin(), paths.end(), random);
    return paths;
}

// Queue starts empty or already holding `state.range(1)` entries.
void BM_AddWavFiles(benchmark::State& state) {
    const int count = int(state.range(0));
    vellomar::testing::FakeUserDialogs dialogs;
    // One list is cut in two so that chosen and present paths never overlap. With 10,000 and
    // 10,000, the first half is added and the rest, once sorted, is already queued.
    const QStringList all = ShuffledPaths(count + int(state.range(1)));
    QStringList present = all.mid(count);
    std::sort(present.begin(), present.end(), vellomar::QueueOrder());
    const QStringList chosen = all.first(count);

    vellomar::TFormMain form(&dialogs);
    form.show();
    QCoreApplication::processEvents();
    QListWidget* queue = Control<QListWidget>(form, "ListBox_WAVFiles");
    double totalSeconds = 0;
    for (auto _ : state) {
        // Refilling happens before the timer starts, and its pending events are drained here so
        // they don't count towards the click.
        queue->clear();
        queue->addItems(present);
        QCoreApplication::processEvents();
        dialogs.openFilesAnswers = {chosen};

        QElapsedTimer timer;
        timer.start();
        Control<QPushButton>(form, "Button_AddWAV")->click();
        QCoreApplication::processEvents(); // the one deferred layout and repaint
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // Only the click and its event pass are reported, which relies on `UseManualTime` at the
        // registration.
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
    }
    // Checks the queue as the last iteration left it.
    if (queue->count() != count + present.size())
        state.SkipWithError("not every file was added");
    // Averaged over all iterations: 0.05 s each for 10,000 files gives 5 us.
    state.counters["us_per_file"] = totalSeconds * 1e6 / (double(state.iterations()) * count);
}
BENCHMARK(BM_AddWavFiles)
    ->ArgNames({"files", "present"})
    ->Args({10000, 0})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

int main(int argc, char* argv[]) {
    // Has to come before QApplication, which loads its platform plugin when constructed.
    vellomar::testing::UseOffscreenUnlessSet();
    QApplication application(argc, argv);
    vellomar::InitApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
