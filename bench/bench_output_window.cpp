// A long queue with "Show LAME Window" on: the output of 200 encoder runs
// (lame 3.100's own, recorded) fed to the output window in small chunks, as
// the pipe delivers it, with events processed after each chunk as during a
// run. Prints the time per chunk at the first and the last file; a window
// whose cost grows with the run shows it as a rising ratio.
// Run by hand: bench_output_window [chunk bytes, default 64]

#include "EncoderOutputWindow.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kFiles = 200;
constexpr int kRounds = 5; // after one round to warm up

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Microseconds per chunk for each file of one run.
std::vector<double> OneRun(const QByteArray& output, int chunkBytes) {
    vellomar::EncoderOutputWindow window;
    window.show();
    QCoreApplication::processEvents();
    std::vector<double> perChunk;
    for (int file = 1; file <= kFiles; ++file) {
        const auto start = std::chrono::steady_clock::now();
        window.BeginFile(0, QStringLiteral("/home/user/Music/Track %1.wav").arg(file), file, kFiles);
        int chunks = 0;
        for (qsizetype at = 0; at < output.size(); at += chunkBytes, ++chunks) {
            const QByteArray chunk = output.mid(at, chunkBytes);
            window.Append(0, std::string_view(chunk.constData(), std::size_t(chunk.size())));
            QCoreApplication::processEvents();
        }
        window.EndFile(0);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        perChunk.push_back(took.count() / chunks);
    }
    return perChunk;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int chunkBytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
    QFile fixture(QStringLiteral(LAME_FIXTURES "/lame-3.100-vbr.out"));
    if (!fixture.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(fixture.fileName()));
        return 1;
    }
    const QByteArray output = fixture.readAll();

    OneRun(output, chunkBytes);
    std::vector<std::vector<double>> byFile(kFiles);
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<double> run = OneRun(output, chunkBytes);
        for (int file = 0; file < kFiles; ++file)
            byFile[std::size_t(file)].push_back(run[std::size_t(file)]);
    }
    std::printf("%d files of %lld bytes each, %d-byte chunks, median of %d runs\n", kFiles,
                static_cast<long long>(output.size()), chunkBytes, kRounds);
    for (const int file : {1, 2, 50, 100, 150, 200})
        std::printf("  file %3d: %8.1f us per chunk\n", file, Median(byFile[std::size_t(file - 1)]));
    std::printf("  file 200 / file 1: %.2fx\n", Median(byFile.back()) / Median(byFile.front()));
    return 0;
}
