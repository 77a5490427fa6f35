#pragma once

// A small window showing the encoder's console output live, in place of the
// console window the encoder would have on its own. Each file's output
// stands under a header line naming the file and reads as a terminal shows
// it (progress lines updated in place). Only new or changed lines touch the
// text, and only the newest lines are kept, so a long queue costs no more
// per chunk at its end than at its start.
//
// Output is kept per job, so encoders running at the same time each fill
// their own block of lines; a run of one encoder at a time uses job 0.

#include "ConsoleScreen.h"

#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

class QPlainTextEdit;

namespace vellomar {

class EncoderOutputWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxLines = 4000;

    explicit EncoderOutputWindow(QWidget* parent = nullptr, int maxLines = kDefaultMaxLines);
    ~EncoderOutputWindow() override;

    void Clear();
    // Starts the block of a file: a header line with its path, then its
    // output. number is the file's 1-based place in a run of count files.
    void BeginFile(int job, const QString& wavPath, int number, int count);
    // Output bytes as they arrive, split anywhere (UTF-8, escape sequences).
    void Append(int job, std::string_view chunk);
    // The job's block is complete; it is no longer updated.
    void EndFile(int job);

    QString Text() const;
    int LineCount() const;
    QPlainTextEdit* View() const { return m_view; }

    // The header line above a file's output.
    static QString HeaderLine(const QString& wavPath, int number, int count);

private:
    struct Job;

    void Update(Job& job);
    void ReadPercent(Job& job, std::uint64_t from);
    void ShiftJobsAfter(int block, int by);
    void TrimOldest();
    void ShowTitle(const Job& job);

    QPlainTextEdit* m_view;
    int m_maxLines;
    std::map<int, std::unique_ptr<Job>> m_jobs; // running ones only
    int m_titleJob = -1;                        // the job the title describes
    bool m_empty = true;                        // no block shown yet
};

} // namespace vellomar
