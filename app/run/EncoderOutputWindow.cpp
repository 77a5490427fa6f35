#include "EncoderOutputWindow.h"

#include "AppTranslation.h"
#include "LameProgress.h"
#include "Utf8Text.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace vellomar {

namespace {

const QString kTitle = QStringLiteral("LAME");

QTextCharFormat HeaderFormat() {
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

// Selects blocks first to last, with the line breaks that separate them from
// the rest, so removing the selection leaves no empty line behind.
QTextCursor SelectBlocks(QTextDocument* document, int first, int last) {
    QTextCursor cursor(document);
    const QTextBlock from = document->findBlockByNumber(first);
    const QTextBlock to = document->findBlockByNumber(last);
    if (to.next().isValid()) {
        cursor.setPosition(from.position());
        cursor.setPosition(to.next().position(), QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(from.previous().isValid() ? from.position() - 1 : from.position());
        cursor.setPosition(to.position() + to.length() - 1, QTextCursor::KeepAnchor);
    }
    return cursor;
}

// Keeps the view where it was across changes to the text: following the
// end when it was at the end, else on the same line as text above it comes
// and goes.
class ViewKeeper {
public:
    explicit ViewKeeper(QPlainTextEdit* view) : m_bar(view->verticalScrollBar()) {
        m_following = m_bar->value() == m_bar->maximum();
        if (!m_following)
            m_top = QTextCursor(view->document()->findBlockByNumber(m_bar->value()));
    }
    ~ViewKeeper() { m_bar->setValue(m_following ? m_bar->maximum() : m_top.blockNumber()); }
    ViewKeeper(const ViewKeeper&) = delete;
    ViewKeeper& operator=(const ViewKeeper&) = delete;

private:
    QScrollBar* m_bar;
    bool m_following;
    QTextCursor m_top; // moves with the text
};

} // namespace

// A running job: its console screen and where its block of lines stands.
struct EncoderOutputWindow::Job {
    explicit Job(std::size_t maxLines) : screen(maxLines) {}

    ConsoleScreen screen;
    int header = 0;               // block number of the header line
    std::uint64_t shownFirst = 0; // screen line in the block after the header
    std::uint64_t shownEnd = 0;   // one past the last screen line shown
    QString name;
    int number = 0;
    int count = 0;
    int percent = -1;         // from lame's progress line; -1 until one is seen
    std::uint64_t cursor = 0; // the screen's cursor line at the last look

    int Blocks() const { return 1 + int(shownEnd - shownFirst); }
    int BlockOf(std::uint64_t line) const { return header + 1 + int(line - shownFirst); }
};

EncoderOutputWindow::EncoderOutputWindow(QWidget* parent, int maxLines)
    : QWidget(parent, Qt::Window), m_view(new QPlainTextEdit(this)), m_maxLines(std::max(maxLines, 16)) {
    setObjectName(QStringLiteral("EncoderOutputWindow"));
    setWindowTitle(kTitle);
    m_view->setObjectName(QStringLiteral("EncoderOutputText"));
    m_view->setReadOnly(true);
    // Selecting and copying with the keyboard too, so the output can be kept.
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Nothing can be typed here: no blinking text cursor suggesting otherwise.
    m_view->setCursorWidth(0);
    m_view->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_view);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Lines are rewritten in place all the time; an undo history would only grow.
    m_view->document()->setUndoRedoEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(640, 320);
}

EncoderOutputWindow::~EncoderOutputWindow() = default;

QString EncoderOutputWindow::HeaderLine(const QString& wavPath, int number, int count) {
    if (count <= 0)
        return QStringLiteral("==== %1").arg(wavPath);
    return QTr("==== File %1 of %2: %3").arg(number).arg(count).arg(wavPath);
}

void EncoderOutputWindow::Clear() {
    m_jobs.clear();
    m_titleJob = -1;
    m_empty = true;
    m_view->clear();
    m_view->document()->setUndoRedoEnabled(false);
    setWindowTitle(kTitle);
}

void EncoderOutputWindow::BeginFile(int job, const QString& wavPath, int number, int count) {
    EndFile(job);
    auto entry = std::make_unique<Job>(std::size_t(m_maxLines));
    entry->name = QFileInfo(wavPath).fileName();
    entry->number = number;
    entry->count = count;

    const ViewKeeper keeper(m_view);
    QTextDocument* document = m_view->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (!m_empty)
        cursor.insertBlock(QTextBlockFormat(), HeaderFormat());
    cursor.insertText(HeaderLine(wavPath, number, count), HeaderFormat());
    m_empty = false;
    entry->header = document->blockCount() - 1;

    m_titleJob = job;
    ShowTitle(*entry);
    m_jobs[job] = std::move(entry);
    TrimOldest();
}

void EncoderOutputWindow::Append(int job, std::string_view chunk) {
    if (!m_jobs.count(job))
        BeginFile(job, QTr("Encoder output"), 0, 0);
    Job& entry = *m_jobs.at(job);
    entry.screen.Feed(chunk);
    Update(entry);
}

void EncoderOutputWindow::EndFile(int job) {
    m_jobs.erase(job);
}

QString EncoderOutputWindow::Text() const {
    return m_view->toPlainText();
}

int EncoderOutputWindow::LineCount() const {
    return m_empty ? 0 : m_view->document()->blockCount();
}

// Brings the job's block in line with its screen, touching only the lines
// that changed, were added or went away.
void EncoderOutputWindow::Update(Job& job) {
    ConsoleScreen& screen = job.screen;
    const std::uint64_t changed = screen.TakeFirstChanged();
    const std::uint64_t first = screen.FirstLine();
    const std::uint64_t end = screen.EndLine();
    ReadPercent(job, std::min(changed, job.cursor));
    job.cursor = screen.CursorLine();
    if (changed == end && first == job.shownFirst && end == job.shownEnd)
        return;

    const ViewKeeper keeper(m_view);
    QTextDocument* document = m_view->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    const QTextCharFormat plain;

    // Lines the screen no longer keeps.
    if (first > job.shownFirst) {
        const std::uint64_t dropTo = std::min(first, job.shownEnd);
        if (dropTo > job.shownFirst) {
            const int count = int(dropTo - job.shownFirst);
            SelectBlocks(document, job.header + 1, job.header + count).removeSelectedText();
            ShiftJobsAfter(job.header, -count);
        }
        job.shownFirst = first;
        job.shownEnd = std::max(job.shownEnd, first);
    }
    // Lines shown that changed.
    for (std::uint64_t line = std::max(changed, job.shownFirst); line < std::min(end, job.shownEnd); ++line) {
        const QTextBlock block = document->findBlockByNumber(job.BlockOf(line));
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.insertText(QStringFromUtf8(screen.Line(line)), plain);
    }
    // Lines shown that are gone (an erased last line).
    if (job.shownEnd > end) {
        const std::uint64_t from = std::max(end, job.shownFirst);
        if (job.shownEnd > from) {
            const int count = int(job.shownEnd - from);
            SelectBlocks(document, job.BlockOf(from), job.BlockOf(job.shownEnd - 1)).removeSelectedText();
            ShiftJobsAfter(job.header, -count);
        }
        job.shownEnd = from;
    }
    // New lines, at the end of the job's block.
    if (end > job.shownEnd) {
        const QTextBlock last = document->findBlockByNumber(job.header + job.Blocks() - 1);
        cursor.setPosition(last.position() + last.length() - 1);
        for (std::uint64_t line = job.shownEnd; line < end; ++line) {
            cursor.insertBlock(QTextBlockFormat(), plain);
            cursor.insertText(QStringFromUtf8(screen.Line(line)), plain);
        }
        ShiftJobsAfter(job.header, int(end - job.shownEnd));
        job.shownEnd = end;
    }
    cursor.endEditBlock();

    TrimOldest();
}

// The title follows lame's progress line. Lines from `from` on may have
// changed, and the cursor may have left a line since the last look; the line
// still being written is skipped, as a new count may stand over the tail of
// the old one.
void EncoderOutputWindow::ReadPercent(Job& job, std::uint64_t from) {
    const ConsoleScreen& screen = job.screen;
    int percent = job.percent;
    for (std::uint64_t line = std::max(from, screen.FirstLine()); line < screen.EndLine(); ++line) {
        if (line == screen.CursorLine())
            continue;
        if (const auto found = LameProgressPercent(screen.Line(line)))
            percent = *found;
    }
    if (percent != job.percent) {
        job.percent = percent;
        if (m_jobs.count(m_titleJob) && m_jobs.at(m_titleJob).get() == &job)
            ShowTitle(job);
    }
}

// Blocks were added to or taken from the block of the job whose header is at
// `block`; the running jobs below it move with them.
void EncoderOutputWindow::ShiftJobsAfter(int block, int by) {
    for (auto& [id, job] : m_jobs) {
        if (job->header > block)
            job->header += by;
    }
}

// Drops the oldest lines beyond the limit. A running job's header stays, so
// a block being written is never cut from above.
void EncoderOutputWindow::TrimOldest() {
    QTextDocument* document = m_view->document();
    int excess = document->blockCount() - m_maxLines;
    for (const auto& [id, job] : m_jobs)
        excess = std::min(excess, job->header);
    if (excess <= 0)
        return;
    QTextCursor cursor(document);
    cursor.setPosition(0);
    cursor.setPosition(document->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    for (auto& [id, job] : m_jobs)
        job->header -= excess;
}

void EncoderOutputWindow::ShowTitle(const Job& job) {
    QString title = kTitle;
    if (job.count > 0)
        title += QTr(" - file %1 of %2 (%3)").arg(job.number).arg(job.count).arg(job.name);
    if (job.percent >= 0)
        title += QTr(" - %1%").arg(job.percent);
    setWindowTitle(title);
}

} // namespace vellomar
