// Adding a whole library at once: 10,000 WAV files in 500 folders (25
// artists of 20 albums of 20 tracks) made in a temporary folder, walked by
// the core alone, then added to the real window's queue as a folder named
// on the command line. Prints the walk's time, the time until the last
// file is queued, and the longest the window's event loop went without a
// turn meanwhile (what the user would feel as a hang).
//
// bench_folder_add [rounds]

#include "AppInfo.h"
#include "FakeUserDialogs.h"
#include "FolderWalk.h"
#include "FormControls.h"
#include "Offscreen.h"
#include "TFormMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path MakeLibrary() {
    const fs::path root =
        fs::temp_directory_path() / ("vellomar-bench-library-" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (int artist = 0; artist < 25; ++artist)
        for (int album = 0; album < 20; ++album) {
            const fs::path folder =
                root / ("Artist " + std::to_string(artist)) / ("Album " + std::to_string(album));
            fs::create_directories(folder);
            for (int track = 0; track < 20; ++track)
                std::ofstream(folder / ("Artist - Track " + std::to_string(track) + ".wav")) << "RIFF";
            std::ofstream(folder / "cover.jpg") << "x";
        }
    return root;
}

double Milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    vellomar::testing::UseOffscreenUnlessSet();
    QApplication application(argc, argv);
    vellomar::InitApplication();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path root = MakeLibrary();

    double bestWalk = 1e9, bestQueued = 1e9, worstGap = 0;
    std::size_t found = 0;
    int queued = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer walk;
        walk.start();
        found = vellomar::SourcesInFolder(root.string()).Sources.size();
        bestWalk = std::min(bestWalk, Milliseconds(walk));

        vellomar::testing::FakeUserDialogs dialogs;
        vellomar::TFormMain form(&dialogs);
        form.show();
        QCoreApplication::processEvents();
        // A timer that wants to run every millisecond: the gaps between its
        // turns are the window's longest stalls.
        QElapsedTimer sinceTurn;
        double gap = 0;
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            gap = std::max(gap, Milliseconds(sinceTurn));
            sinceTurn.restart();
        });
        QElapsedTimer all;
        all.start();
        sinceTurn.start();
        ticks.start();
        form.AddCommandLineFiles({QString::fromStdString(root.string())});
        while (form.AddingFolders())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(); // the deferred layout and repaint
        bestQueued = std::min(bestQueued, Milliseconds(all));
        worstGap = std::max(worstGap, gap);
        queued = Control<QListWidget>(form, "ListBox_WAVFiles")->count();
    }
    fs::remove_all(root);
    std::printf("files found: %zu, queued: %d (of 10000 in 500 folders)\n", found, queued);
    std::printf("walk alone (fastest of %d): %.1f ms\n", rounds, bestWalk);
    std::printf("until the last is queued in the window (fastest): %.1f ms\n", bestQueued);
    std::printf("longest the window's event loop waited for a turn (worst): %.1f ms\n", worstGap);
    return queued == 10000 ? 0 : 1;
}
