/*
 * Feeds encoder bytes to an EncoderOutputWindow and checks the text, line count, title and scroll
 * position that result. Each test builds its own window, so nothing carries over between tests.
 * The usual path is BeginFile for a job number, Append through Feed, then EndFile, after which the
 * same job number can begin another file. The expected strings fix how terminal control codes are
 * applied, how old lines are dropped at the line limit, and how output from several jobs is kept
 * apart.
 */
#include "EncoderOutputWindow.h"
#include "QtTestMain.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using vellomar::EncoderOutputWindow;

namespace {

// Passes an explicit length, so the view does not depend on a terminating zero. The view only
// borrows the bytes, which stay alive until Append returns.
void Feed(EncoderOutputWindow& window, int job, const QByteArray& bytes) {
    window.Append(job, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

QByteArray NumberedLines(int from, int to) {
    QByteArray bytes;
    for (int n = from; n <= to; ++n)
        bytes += "line " + QByteArray::number(n) + "\n";
    return bytes;
}

// Text shown at the top of the view.
QString TopLine(const QPlainTextEdit* view) {
    // The point is in viewport coordinates, a few pixels in from the corner, so the cursor lands
    // in the first visible line whatever the scroll position.
    return view->cursorForPosition(QPoint(4, 4)).block().text();
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// _data, running it once per row. Because the class is declared in a .cpp file with Q_OBJECT, the
// .moc include at the end is required.
class TestOutputWindow : public QObject {
    Q_OBJECT
private slots:
    void textAsATerminalShowsIt_data();
    void textAsATerminalShowsIt();
    void recordedLameRunAndTitle();
    void onlyChangedLinesTouchTheText();
    void keepsTheNewestLines();
    void runningJobsKeepTheirOwnBlocks();
    void trimmingNeverCutsARunningBlock();
    void followsTheOutputUnlessScrolledUp();
    void clearStartsOver();
};

void TestOutputWindow::textAsATerminalShowsIt_data() {
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QString>("text");
    const QString header = QStringLiteral("==== File 2 of 5: /music/a b.wav\n");
    QTest::newRow("lines") << QByteArrayList{"abc\n", "def"} << header + "abc\ndef";
    // A carriage return moves back to column 0 without erasing, so 1%, 2% and 99% share one row.
    // The final newline adds no empty line to Text().
    QTest::newRow("progress overwritten in place")
        << QByteArrayList{"head\n 1%\r", " 2%\r", "99%\n"} << header + "head\n99%";
    QTest::newRow("CR LF split") << QByteArrayList{"a\r", "\nb"} << header + "a\nb";
    // U+00B4 is the two bytes C2 B4 in UTF-8. Decoding has to hold C2 until the next chunk instead
    // of replacing it as invalid.
    QTest::newRow("character split") << QByteArrayList{"D\xC2", "\xB4Oh"}
                                     << header + QStringLiteral("D\u00B4Oh");
    // The first chunk ends on a lone ESC, so parser state must survive between Append calls. From
    // the hist 2 row, two cursor-ups reach the progress row. Writing h1 over "hist 1" leaves "h1st
    // 1" until erase-line removes the rest.
    QTest::newRow("table redrawn with cursor-up and erase-line")
        << QByteArrayList{"   0/9 ( 0%)|\nhist 1\x1b[K\nhist 2\x1b[K\x1b",
                          "[A\x1b[A\r   9/9 (99%)|\nh1\x1b[K\nh2\x1b[K\n"}
        << header + "   9/9 (99%)|\nh1\nh2";
    // Covers a title sequence ended by BEL, a colour sequence split inside its parameters, and a
    // character set selection. None of their bytes may leak into the text.
    QTest::newRow("other sequences dropped")
        << QByteArrayList{"\x1b]0;title\x07\x1b[1;3", "1mred\x1b[0m\x1b(B\n"} << header + "red";
    QTest::newRow("erased last line goes") << QByteArrayList{"a\nb", "\r\x1b[2K"} << header + "a";
}

void TestOutputWindow::textAsATerminalShowsIt() {
    QFETCH(QByteArrayList, chunks);
    QFETCH(QString, text);
    EncoderOutputWindow window;
    window.BeginFile(0, QStringLiteral("/music/a b.wav"), 2, 5);
    for (const QByteArray& chunk : chunks)
        Feed(window, 0, chunk);
    QCOMPARE(window.Text(), text);
}

// lame 3.100's own output, one byte at a time: counts half overwritten never show.
void TestOutputWindow::recordedLameRunAndTitle() {
    QFile fixture(QStringLiteral(LAME_FIXTURES "/lame-3.100-cbr.out"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    EncoderOutputWindow window;
    window.BeginFile(0, QStringLiteral("/music/Band - Song.wav"), 3, 12);
    QCOMPARE(window.windowTitle(), QStringLiteral("LAME - file 3 of 12 (Band - Song.wav)"));

    QStringList titles;
    // Single bytes put a chunk boundary inside every escape sequence and number. Recording only
    // changes of title means a half-written percentage would show up as an extra entry in the
    // list.
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        Feed(window, 0, bytes.mid(at, 1));
        if (titles.isEmpty() || titles.back() != window.windowTitle())
            titles << window.windowTitle();
    }
    QCOMPARE(titles, (QStringList{"LAME - file 3 of 12 (Band - Song.wav)",
                                  "LAME - file 3 of 12 (Band - Song.wav) - 0%",
                                  "LAME - file 3 of 12 (Band - Song.wav) - 86%",
                                  "LAME - file 3 of 12 (Band - Song.wav) - 100%"}));
    const QString text = window.Text();
    QVERIFY(!text.contains(QChar(0x1B)));
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines.front(), QStringLiteral("==== File 3 of 12: /music/Band - Song.wav"));
    // Exactly one match proves that the progress row was overwritten in place and that no earlier
    // state of it was left behind as a separate line.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ *\\d+/\\d* +\\( *\\d+%\\)\\|"))),
             QStringList{"   116/116   (100%)|    0:00/    0:00|    0:00/    0:00|   84.440x|    0:00"});
    QCOMPARE(lines.back(), QStringLiteral("ReplayGain: -11.3dB"));
}

// A progress update rewrites its own lines; nothing above them is replaced.
void TestOutputWindow::onlyChangedLinesTouchTheText() {
    EncoderOutputWindow window;
    window.BeginFile(0, QStringLiteral("/music/a.wav"), 1, 1);
    // The closing cursor-up leaves the cursor on the progress row, which is why the next chunk can
    // start with just a carriage return.
    Feed(window, 0, NumberedLines(1, 200) + "   0/9 ( 0%)|\nhist\x1b[K\x1b[A");
    QTextDocument* document = window.View()->document();
    // Blocks count from zero: the header is 0, the numbered lines are 1 to 200, so the progress
    // row is 201.
    const int progressAt = document->findBlockByNumber(201).position();

    struct Change {
        int position, removed, added;
    };
    QList<Change> changes;
    connect(document, &QTextDocument::contentsChange, this, [&changes](int position, int removed, int added) {
        changes.append({position, removed, added});
    });
    Feed(window, 0, "\r   5/9 (55%)|\nhist\x1b[K\x1b[A");
    Feed(window, 0, "\r   9/9 (99%)|\nhist\x1b[K\nWriting LAME Tag...done\n");

    QVERIFY(!changes.isEmpty());
    int added = 0;
    for (const Change& change : changes) {
        QVERIFY2(change.position >= progressAt, qPrintable(QString::number(change.position)));
        added += change.added;
    }
    // The 200 numbered lines alone hold well over a thousand characters, so rewriting the whole
    // text even once would break this bound.
    QVERIFY2(added < 100, qPrintable(QString::number(added)));
    QVERIFY(window.Text().endsWith(QStringLiteral("line 200\n   9/9 (99%)|\nhist\nWriting LAME Tag...done")));
    QCOMPARE(window.windowTitle(), QStringLiteral("LAME - file 1 of 1 (a.wav) - 99%"));
}

void TestOutputWindow::keepsTheNewestLines() {
    EncoderOutputWindow window(nullptr, 20);
    for (int file = 1; file <= 3; ++file) {
        window.BeginFile(0, QStringLiteral("/music/%1.wav").arg(file), file, 3);
        Feed(window, 0, NumberedLines(1, 30));
        window.EndFile(0);
        QVERIFY(window.LineCount() <= 20);
    }
    QString expected = QStringLiteral("==== File 3 of 3: /music/3.wav");
    for (int n = 12; n <= 30; ++n)
        expected += QStringLiteral("\nline %1").arg(n);
    QCOMPARE(window.Text(), expected);

    // Later files push out earlier ones, their headers with them.
    window.BeginFile(0, QStringLiteral("/music/4.wav"), 4, 4);
    Feed(window, 0, NumberedLines(1, 5));
    window.EndFile(0);
    QCOMPARE(window.LineCount(), 20);
    QVERIFY(window.Text().startsWith(QStringLiteral("line 17\n")));
    QVERIFY(window.Text().endsWith(QStringLiteral("line 30\n==== File 4 of 4: /music/4.wav\nline 1\nline 2\n"
                                                  "line 3\nline 4\nline 5")));
}

// Encoders running at once: each file's output stays in one piece under its header.
void TestOutputWindow::runningJobsKeepTheirOwnBlocks() {
    EncoderOutputWindow window;
    window.BeginFile(0, QStringLiteral("/m/a.wav"), 1, 3);
    window.BeginFile(1, QStringLiteral("/m/b.wav"), 2, 3);
    Feed(window, 0, "a1\n");
    Feed(window, 1, "b1\n");
    Feed(window, 0, "a2\r");
    Feed(window, 1, "b2\n");
    // Job 0's cursor is still at the start of its a2 row although job 1 wrote in between, so
    // erase-line clears a2 and a3 takes its place.
    Feed(window, 0, "\x1b[Ka3\nnew a4");
    window.EndFile(0);
    window.BeginFile(0, QStringLiteral("/m/c.wav"), 3, 3);
    Feed(window, 0, "c1\n");
    // Job 1 is still running, so b3 joins the middle block even though a later block already
    // exists. The title stays with file 3, the one begun last.
    Feed(window, 1, "b3\n");
    QCOMPARE(window.Text(), QStringLiteral("==== File 1 of 3: /m/a.wav\na1\na3\nnew a4\n"
                                           "==== File 2 of 3: /m/b.wav\nb1\nb2\nb3\n"
                                           "==== File 3 of 3: /m/c.wav\nc1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("LAME - file 3 of 3 (c.wav)"));
}

void TestOutputWindow::trimmingNeverCutsARunningBlock() {
    EncoderOutputWindow window(nullptr, 20);
    window.BeginFile(0, QStringLiteral("/m/slow.wav"), 1, 2);
    Feed(window, 0, "slow 1\n");
    window.BeginFile(1, QStringLiteral("/m/fast.wav"), 2, 2);
    Feed(window, 1, NumberedLines(1, 40));
    Feed(window, 0, "slow 2\n");
    // While both jobs run the total may pass the limit: 3 lines of slow plus a header and 19 lines
    // of fast make 23. Fast loses its own oldest lines, not those of slow.
    QVERIFY(window.Text().startsWith(QStringLiteral("==== File 1 of 2: /m/slow.wav\nslow 1\nslow 2\n"
                                                    "==== File 2 of 2: /m/fast.wav\nline 22\n")));
    QVERIFY(window.Text().endsWith(QStringLiteral("\nline 40")));
    window.EndFile(0);
    Feed(window, 1, "line 41\n");
    QCOMPARE(window.LineCount(), 20);
    QVERIFY(window.Text().startsWith(QStringLiteral("==== File 2 of 2: /m/fast.wav\nline 23\n")));
}

void TestOutputWindow::followsTheOutputUnlessScrolledUp() {
    EncoderOutputWindow window(nullptr, 40);
    window.resize(400, 200);
    window.show();
    // The scroll range depends on the laid-out size of the view, so the window must be on screen
    // before the bar's values mean anything.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScrollBar* bar = window.View()->verticalScrollBar();
    window.BeginFile(0, QStringLiteral("/m/a.wav"), 1, 2);
    Feed(window, 0, NumberedLines(1, 30));
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    Feed(window, 0, NumberedLines(31, 36));
    QCOMPARE(bar->value(), bar->maximum());

    // Scrolled up: the same line stays in view while lines come and old ones
    // go, both inside the running block and whole earlier blocks.
    bar->setValue(bar->maximum() - 8);
    const QString top = TopLine(window.View());
    QVERIFY(top.startsWith(QStringLiteral("line ")));
    Feed(window, 0, NumberedLines(37, 42));
    QCOMPARE(TopLine(window.View()), top);
    QVERIFY(!window.Text().contains(QStringLiteral("line 1\n")));
    window.EndFile(0);
    window.BeginFile(0, QStringLiteral("/m/b.wav"), 2, 2);
    Feed(window, 0, NumberedLines(1, 4));
    QVERIFY(!window.Text().contains(QStringLiteral("/m/a.wav")));
    QCOMPARE(TopLine(window.View()), top);
    QVERIFY(bar->value() < bar->maximum());

    // Back at the end, it follows again.
    bar->setValue(bar->maximum());
    Feed(window, 0, NumberedLines(5, 9));
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(window.Text().split(u'\n').back(), QStringLiteral("line 9"));
}

void TestOutputWindow::clearStartsOver() {
    EncoderOutputWindow window;
    window.BeginFile(0, QStringLiteral("/m/a.wav"), 1, 2);
    Feed(window, 0, "   1/9 (10%)|\n");
    window.Clear();
    QCOMPARE(window.windowTitle(), QStringLiteral("LAME"));
    QCOMPARE(window.LineCount(), 0);
    // An undo history would keep text that was trimmed or cleared, so undo must still be off after
    // Clear.
    QVERIFY(!window.View()->document()->isUndoRedoEnabled());
    // Output without a file begun still shows, under a plain header.
    Feed(window, 0, "stray\n");
    // Clear also forgets the file begun for job 0, otherwise this output would appear under the
    // header of a.wav.
    QCOMPARE(window.Text(), QStringLiteral("==== Encoder output\nstray"));
}

VELLOMAR_QTEST_MAIN(TestOutputWindow)

#include "test_output_window.moc"
