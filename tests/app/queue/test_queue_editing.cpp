#include "AppInfo.h"
#include "FolderIntake.h"
#include "FormControls.h"
#include "QtTestMain.h"
#include "QueueOrder.h"
#include "ShownFormTest.h"
#include "SpinButton.h"
#include "TFormMain.h"
#include "UserDialogs.h"
#include "WavDropFilter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

using vellomar::TFormMain;
using vellomar::testing::FakeUserDialogs;
using Kind = FakeUserDialogs::Kind;

namespace {

// The tests compare whole boxes, so this has to match the window's text character by character,
// including the grave accent used as an apostrophe.
const QString kOneItemOnly = QStringLiteral("This doesn`t work when you have more than one item selected!");
const QString kWavFilter = QStringLiteral("WAV Files (*.wav)");
// The add test joins the two filters with ";;", the separator Qt's file dialog expects, in this
// order. The WAV filter has to come first because the dialog starts on the first one.
const QString kAudioFilter = QStringLiteral("Audio files (*.wav *.flac *.aif *.aiff *.ogg *.oga *.opus)");

QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Why the entry at `row` is out of place among its neighbours: it must order
// after the one before it and before the one after it, case ignored (the
// names in these tests are plain ASCII, where that is the reader's order too).
// Empty when it fits.
QString MisfitAt(const QStringList& queue, int row) {
    const QString& entry = queue.at(row);
    if (row > 0 && QString::compare(queue.at(row - 1), entry, Qt::CaseInsensitive) > 0)
        return QStringLiteral("%1 follows %2 in %3").arg(entry, queue.at(row - 1), queue.join(' '));
    if (row + 1 < queue.size() && QString::compare(entry, queue.at(row + 1), Qt::CaseInsensitive) > 0)
        return QStringLiteral("%1 precedes %2 in %3").arg(entry, queue.at(row + 1), queue.join(' '));
    return {};
}

// Whether names that differ only in case name one file, as on Windows' disks:
// the queue then holds one of them.
#ifdef _WIN32
constexpr bool kCaseBlindNames = true;
#else
constexpr bool kCaseBlindNames = false;
#endif

// Paths as the queue holds them: in the system's own form ("\\" on Windows).
QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QStringList Native(QStringList paths) {
    for (QString& path : paths)
        path = Native(path);
    return paths;
}

// Walks the rows from the top, so the result is ascending whatever order the entries were selected
// in and can be compared with a plain list.
QList<int> SelectedRows(const QListWidget* list) {
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << i;
    return rows;
}

// Two WAVs (one upper-case), and what a drop must ignore: another type, a
// missing file, a folder and a remote address. The other recordings the
// encoder reads are in kOtherSources.
const QStringList kDropNames{"z.wav",       "A.WAV",      "c.mp3",
                             "missing.wav", "folder.wav", "http://example.org/w.wav"};
// Upper and lower case are mixed on purpose: b.AIF has to be taken as readily as c.aiff.
// MakeDropFiles creates all of these.
const QStringList kOtherSources{"s.flac", "b.AIF", "c.aiff", "d.ogg", "e.oga", "f.opus"};

// Writes the same four bytes under every name, so s.flac begins with RIFF as well. The tests still
// expect it to be queued, which means that they hold only while the queue goes by name and
// existence and not by content. The folder has to exist already, or opening the file fails and
// this returns false.
bool WriteFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("RIFF") == 4;
}

// The defaults describe a refused drag: action stays IgnoreAction unless a drop was delivered, so
// it means something only together with dropped.
struct DragResult {
    bool entered = false;
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// A drag as Qt delivers it: a drop reaches only a widget that accepted the
// drag's entry, and every drag ends in a drop or a leave.
DragResult DragOnto(QWidget* target, const QMimeData& mime, Qt::DropActions offered,
                    const std::function<void()>& beforeDrop = {}) {
    // The events are sent, not posted, so each one has been handled when sendEvent returns and the
    // result is complete at the end of this function. The mime data only has to outlive the call.
    DragResult result;
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    // Each event starts out refused, so isAccepted reports only what the target or a filter on it
    // decided.
    enter.ignore();
    QCoreApplication::sendEvent(target, &enter);
    result.entered = enter.isAccepted();
    if (result.entered) {
        QDragMoveEvent move(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
        move.ignore();
        QCoreApplication::sendEvent(target, &move);
        // The move has the last word: a target that accepts the entry but refuses the move counts
        // as not entered, gets the leave event and never sees the drop.
        result.entered = move.isAccepted();
    }
    if (!result.entered) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(target, &leave);
        return result;
    }
    // Runs after the target has agreed to the drag and before it gets the drop, the one moment at
    // which a test can change the conditions in between.
    if (beforeDrop)
        beforeDrop();
    QDropEvent drop(QPointF(at), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QCoreApplication::sendEvent(target, &drop);
    result.dropped = drop.isAccepted();
    result.action = drop.dropAction();
    return result;
}

// Hands every event its object gets to `seen` first, and lets it pass on.
class EventWatch : public QObject {
public:
    explicit EventWatch(std::function<void(QEvent*)> seen) : m_seen(std::move(seen)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        m_seen(event);
        return false;
    }

private:
    std::function<void(QEvent*)> m_seen;
};

} // namespace

class TestQueueEditing : public vellomar::testing::ShownFormTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Where a new path goes, over the queue's order as it stands.
    void insertionRow_data();
    void insertionRow();
    void insertionAmongMovedEntries_data();
    void insertionAmongMovedEntries();

    // The user's language decides the order, case aside.
    void localeOrder_data();
    void localeOrder();

    // Adding through the file dialog.
    void add_data();
    void add();
    void addDialogFilters();
    void typedNameGetsWavSuffix_data();
    void typedNameGetsWavSuffix();
    void addStartsInWavDir_data();
    void addStartsInWavDir();
    void addKeepsManualOrder();

    // Removing and moving the current entry.
    void remove_data();
    void remove();
    void removeAfterClicks();
    void move_data();
    void move();
    void keyboardMove_data();
    void keyboardMove();

    // Files dropped from a file manager.
    void drag_data();
    void drag();
    void dropRefusedWhileNotAccepting();
    void windowTeardownReachesNoDropFilter();
    void dropFilterLeavesAGoingQueueAlone();

    // Files named on the command line, as a file manager starts the program.
    void commandLine_data();
    void commandLine();

    // Folders added by drop, command line and the context menu.
    void folders_data();
    void folders();
    void sameFileByAnotherName_data();
    void sameFileByAnotherName();
    void folderAddedAgainSaysOnceWhatWasQueued();
    void addFolderEntryAndShortcut();
    void foldersWaitForARun();

private:
    // Looked up on each call and not kept, because init and cleanup replace the form for every row
    // of test data and a stored pointer would outlive its list.
    QListWidget* Queue() const { return Control<QListWidget>(*m_form, "ListBox_WAVFiles"); }
    QString Temp(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    void SetQueue(const QStringList& paths, const QList<int>& selected = {}, int current = -1);
    void Add(const QStringList& answer);
    QList<QUrl> Urls(const QStringList& names) const;
    void MakeDropFiles();
    void MakeFolderTree();
    QStringList TreeFiles() const;
};

void TestQueueEditing::init() {
    QVERIFY(CreateForm());
    QVERIFY(ShowForm());
    // Cleared after the form is up, so that a box or file request from its start is not counted
    // against the test.
    m_dialogs->boxes.clear();
    m_dialogs->fileRequests.clear();
}

void TestQueueEditing::cleanup() {
    // localeOrder changes the default locale of the whole process. It is put back here and not at
    // the end of that test, because a failed QCOMPARE leaves the test early, while cleanup still
    // runs.
    QLocale::setDefault(QLocale::system());
    DestroyForm();
}

void TestQueueEditing::SetQueue(const QStringList& paths, const QList<int>& selected, int current) {
    QListWidget* queue = Queue();
    queue->clear();
    queue->addItems(Native(paths));
    queue->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    for (int row : selected)
        queue->item(row)->setSelected(true);
    if (current >= 0)
        queue->setCurrentRow(current, QItemSelectionModel::NoUpdate);
}

// The answer has to be queued before the click, because the click opens the dialog and takes it.
// An empty list stands for a cancelled dialog. The callers read the queue straight after this
// returns.
void TestQueueEditing::Add(const QStringList& answer) {
    m_dialogs->openFilesAnswers.append(answer);
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_AddWAV"), Qt::LeftButton);
}

// A new path belongs behind everything that orders before it or equals it. With a, b, c in the
// queue, bb goes to row 2, after b and before c; a second a goes behind the ones already there,
// and so does A, since case makes no difference.
void TestQueueEditing::insertionRow_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("row");
    const QStringList abc{"/m/a.wav", "/m/b.wav", "/m/c.wav"};
    QTest::newRow("empty queue") << QStringList() << "/m/x.wav" << 0;
    QTest::newRow("before all") << abc << "/m/0.wav" << 0;
    QTest::newRow("between") << abc << "/m/bb.wav" << 2;
    QTest::newRow("after all") << abc << "/m/d.wav" << 3;
    QTest::newRow("case ignored") << abc << "/m/B2.wav" << 2;
    QTest::newRow("duplicate after its equals")
        << QStringList{"/m/a.wav", "/m/a.wav", "/m/b.wav"} << "/m/a.wav" << 2;
    QTest::newRow("case variant after its equal") << abc << "/m/A.wav" << 1;
}

void TestQueueEditing::insertionRow() {
    QFETCH(QStringList, texts);
    QFETCH(QString, path);
    QFETCH(int, row);
    // The locale is fixed to English, so the result does not depend on the machine's language.
    QCOMPARE(vellomar::QueueOrder(QLocale(QLocale::English)).InsertionRow(texts, path), row);
}

// A queue the user reordered has no one right row for a new path; any row
// where the new path orders between its neighbours will do.
void TestQueueEditing::insertionAmongMovedEntries_data() {
    // Several rows can be right. For a, c, b and a new bb, row 1 fits (a, bb, c) and so does row
    // 3, after b at the end; row 0 would put bb before a, and row 2 would put it after c. A path
    // smaller than every entry fits only at row 0, and one greater than every entry only at the
    // end, so those two queues have a single answer.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("path");
    QTest::newRow("one entry moved down") << QStringList{"/m/a.wav", "/m/c.wav", "/m/b.wav"} << "/m/bb.wav";
    QTest::newRow("reversed") << QStringList{"/m/c.wav", "/m/b.wav", "/m/a.wav"} << "/m/bb.wav";
    QTest::newRow("smaller than every entry")
        << QStringList{"/m/b.wav", "/m/d.wav", "/m/a.wav", "/m/c.wav"} << "/m/0.wav";
    QTest::newRow("greater than every entry")
        << QStringList{"/m/c.wav", "/m/a.wav", "/m/b.wav"} << "/m/z.wav";
    QTest::newRow("case ignored") << QStringList{"/m/C.wav", "/m/a.wav", "/m/B.wav"} << "/m/b2.wav";
}

void TestQueueEditing::insertionAmongMovedEntries() {
    QFETCH(QStringList, texts);
    QFETCH(QString, path);
    const int row = vellomar::QueueOrder(QLocale(QLocale::English)).InsertionRow(texts, path);
    // Checked before the insert below, which needs a row from 0 to size. A row equal to size is
    // valid and appends.
    QVERIFY2(row >= 0 && row <= texts.size(), qPrintable(QString::number(row)));
    QStringList after = texts;
    after.insert(row, path);
    const QString misfit = MisfitAt(after, row);
    QVERIFY2(misfit.isEmpty(), qPrintable(misfit));
}

void TestQueueEditing::localeOrder_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("added"); // one after another, as the user adds them
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("accents beside their letters")
        << "en_US" << QStringList{"zebra", "über", "apple", "éclair", "Apple"}
        << (kCaseBlindNames ? QStringList{"apple", "éclair", "über", "zebra"}
                            : QStringList{"apple", "Apple", "éclair", "über", "zebra"});
    QTest::newRow("capitals among small letters")
        << "en_GB" << QStringList{"Zoo", "apple", "Banana", "cherry"}
        << QStringList{"apple", "Banana", "cherry", "Zoo"};
    QTest::newRow("German: Ö as O") << "de_DE" << QStringList{"zebra", "Öl", "ober", "offen"}
                                    << QStringList{"ober", "offen", "Öl", "zebra"};
    QTest::newRow("Swedish: Ö after Z") << "sv_SE" << QStringList{"zebra", "Öl", "ober", "offen"}
                                        << QStringList{"ober", "offen", "zebra", "Öl"};
    QTest::newRow("no language set") << "C" << QStringList{"zebra", "Éclair", "apple"}
                                     << QStringList{"apple", "Éclair", "zebra"};
}

void TestQueueEditing::localeOrder() {
    QFETCH(QString, locale);
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    // init has already built the form, so the order has to follow a default locale that is set
    // after the window exists.
    QLocale::setDefault(QLocale(locale));
    // One click per name, so each name is placed among those already sorted in, not sorted as one
    // batch.
    for (const QString& name : added)
        Add({"/music/" + name + ".wav"});
    QStringList names;
    for (const QString& path : Items(Queue()))
        names << QFileInfo(path).completeBaseName();
    QCOMPARE(names, expected);
}

void TestQueueEditing::add_data() {
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QList<QStringList>>("answers"); // one dialog answer per click
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("b then a") << QStringList() << QList<QStringList>{{"/m/b.wav"}, {"/m/a.wav"}}
                              << QStringList{"/m/a.wav", "/m/b.wav"};
    // Byte order would put "B" before "a".
    QTest::newRow("case ignored") << QStringList()
                                  << QList<QStringList>{{"/m/B.wav"}, {"/m/a.wav"}, {"/m/C.wav"}}
                                  << QStringList{"/m/a.wav", "/m/B.wav", "/m/C.wav"};
    QTest::newRow("several at once") << QStringList{"/m/b.wav"}
                                     << QList<QStringList>{{"/m/d.wav", "/m/a.wav", "/m/c.wav"}}
                                     << QStringList{"/m/a.wav", "/m/b.wav", "/m/c.wav", "/m/d.wav"};
    QTest::newRow("a file already queued is not queued again")
        << QStringList() << QList<QStringList>{{"/m/a.wav", "/m/b.wav", "/m/a.wav"}, {"/m/a.wav"}}
        << QStringList{"/m/a.wav", "/m/b.wav"};
    QTest::newRow("case variant after its equal")
        << QStringList() << QList<QStringList>{{"/m/a.wav", "/m/A.wav"}}
        << (kCaseBlindNames ? QStringList{"/m/a.wav"} : QStringList{"/m/a.wav", "/m/A.wav"});
    QTest::newRow("cancel") << QStringList{"/m/a.wav"} << QList<QStringList>{{}} << QStringList{"/m/a.wav"};
}

void TestQueueEditing::add() {
    QFETCH(QStringList, start);
    QFETCH(QList<QStringList>, answers);
    QFETCH(QStringList, expected);
    SetQueue(start);
    for (const QStringList& answer : answers)
        Add(answer);
    QCOMPARE(Items(Queue()), Native(expected));
    QCOMPARE(m_dialogs->fileRequests.size(), answers.size());
    QCOMPARE(m_dialogs->fileRequests.first().filter, kWavFilter + ";;" + kAudioFilter);
    QCOMPARE(m_dialogs->fileRequests.first().defaultSuffix, QStringLiteral("wav"));
    QVERIFY(m_dialogs->boxes.isEmpty());
}

// The real dialog as the window asks for it: WAV files first, and every
// recording the encoder reads shown at first, so a FLAC album shows.
void TestQueueEditing::addDialogFilters() {
    QVERIFY(WriteFile(Temp("c.wav")) && WriteFile(Temp("d.flac")) && WriteFile(Temp("notes.txt")));
    Add({});
    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    const FakeUserDialogs::FileRequest request = m_dialogs->fileRequests.first();
    const auto dialog = vellomar::MakeOpenFilesDialog(nullptr, request.caption, m_dir->path(), request.filter,
                                                      request.defaultSuffix, request.selectedFilter);
    QCOMPARE(dialog->nameFilters(), (QStringList{kWavFilter, kAudioFilter}));
    QCOMPARE(dialog->selectedNameFilter(), kAudioFilter);
}

void TestQueueEditing::typedNameGetsWavSuffix_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("no extension") << "c"
                                  << "c.wav";
    QTest::newRow("with extension") << "c.wav"
                                    << "c.wav";
    // The default suffix is for names without an extension. A typed extension stays, even one that
    // neither filter lists.
    QTest::newRow("another extension kept") << "notes.txt"
                                            << "notes.txt";
    QTest::newRow("a FLAC kept") << "d.flac"
                                 << "d.flac";
}

// The real dialog, shown without waiting on it: the name is typed into its
// name field and the dialog accepted.
void TestQueueEditing::typedNameGetsWavSuffix() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    // Each typed name, once completed, has to name one of these files, or the dialog would refuse
    // it.
    QVERIFY(WriteFile(Temp("c.wav")) && WriteFile(Temp("d.flac")) && WriteFile(Temp("notes.txt")));
    Add({});
    const FakeUserDialogs::FileRequest request = m_dialogs->fileRequests.first();
    const auto dialog = vellomar::MakeOpenFilesDialog(nullptr, request.caption, m_dir->path(), request.filter,
                                                      request.defaultSuffix);
    dialog->show();
    // The object name of the name field in Qt's own file dialog. A native dialog has no such
    // child, so the check below would fail there.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(typed);
    // Checked before accepting: a name that names no file makes the dialog
    // show a modal warning.
    QCOMPARE(dialog->selectedFiles(), QStringList{m_dir->filePath(chosen)});
    // QFileDialog makes accept protected, while it is public in QDialog. The call through the base
    // class still reaches the file dialog's version, because accept is virtual.
    static_cast<QDialog*>(dialog.get())->accept(); // as the Open button does
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void TestQueueEditing::addStartsInWavDir_data() {
    QTest::addColumn<QString>("wavDir");
    QTest::addColumn<QString>("startDir");
    QTest::newRow("chosen folder") << "/data/wav in"
                                   << "/data/wav in";
    // Without one, and with nothing remembered, the home folder (here the
    // test's own, which has no music folder).
    QTest::newRow("blank at start: the home folder") << " "
                                                     << "home";
    QTest::newRow("empty") << ""
                           << "home";
}

void TestQueueEditing::addStartsInWavDir() {
    QFETCH(QString, wavDir);
    QFETCH(QString, startDir);
#ifdef _WIN32
    if (startDir == QLatin1String("home"))
        QSKIP("the home folder moves with HOME and XDG_CONFIG_HOME, which only Linux reads");
#endif
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", m_dir->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_dir->path().toLocal8Bit()); // no user-dirs.dirs of the user's
    Control<QLabel>(*m_form, "Label_WAVDir")->setText(wavDir);
    Add({});
    qputenv("HOME", home);
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    QCOMPARE(m_dialogs->fileRequests.first().startDir, startDir == "home" ? m_dir->path() : startDir);
}

void TestQueueEditing::addKeepsManualOrder() {
    Add({"/m/a.wav", "/m/b.wav", "/m/c.wav"});
    Queue()->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    Control<vellomar::TSpinButton>(*m_form, "SpinButton")->UpButton()->click();
    QCOMPARE(Items(Queue()), Native(QStringList{"/m/a.wav", "/m/c.wav", "/m/b.wav"}));

    // Each new path joins between neighbours it orders between; the entries
    // already there keep their order (sorting would put b before c).
    for (const QString path : {"/m/bb.wav", "/m/a2.wav", "/m/0.wav", "/m/z.wav"}) {
        const QStringList before = Items(Queue());
        Add({path});
        QStringList after = Items(Queue());
        QCOMPARE(after.count(Native(path)), 1);
        const qsizetype row = after.indexOf(Native(path));
        const QString misfit = MisfitAt(after, int(row));
        QVERIFY2(misfit.isEmpty(), qPrintable(misfit));
        after.removeAt(row);
        QCOMPARE(after, before);
    }
}

// The selection decides what goes, not the current entry. With 0, 2 and 4 selected and 3 current,
// a, c and e go and d stays, although it is current. Without a selection nothing goes, even if
// there is a current entry.
void TestQueueEditing::remove_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("deleteKey"); // the Delete key in the list instead of the button
    QTest::addColumn<QStringList>("expected");
    const QStringList abcde{"a", "b", "c", "d", "e"};
    // Builds the seven cases twice, giving 14 rows, so that the button and the Delete key are held
    // to the same results.
    for (const bool key : {false, true}) {
        const char* const by = key ? "Delete key" : "button";
        QTest::addRow("%s: nothing selected", by) << QList<int>{} << 1 << key << abcde;
        QTest::addRow("%s: the current entry", by)
            << QList<int>{1} << 1 << key << QStringList{"a", "c", "d", "e"};
        QTest::addRow("%s: two selected, both go", by)
            << QList<int>{0, 2} << 2 << key << QStringList{"b", "d", "e"};
        QTest::addRow("%s: scattered selection", by)
            << QList<int>{0, 2, 4} << 3 << key << QStringList{"b", "d"};
        QTest::addRow("%s: current but not selected stays", by)
            << QList<int>{0} << 1 << key << QStringList{"b", "c", "d", "e"};
        QTest::addRow("%s: selected, no current", by)
            << QList<int>{3} << -1 << key << QStringList{"a", "b", "c", "e"};
        QTest::addRow("%s: everything", by) << QList<int>{0, 1, 2, 3, 4} << 0 << key << QStringList{};
    }
}

void TestQueueEditing::remove() {
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(bool, deleteKey);
    QFETCH(QStringList, expected);
    SetQueue({"a", "b", "c", "d", "e"}, selected, current);
    if (deleteKey) {
        Queue()->setFocus();
        QTest::keyClick(Queue(), Qt::Key_Delete);
    } else {
        QTest::mouseClick(Control<QPushButton>(*m_form, "Button_RemoveWAV"), Qt::LeftButton);
    }
    QCOMPARE(Items(Queue()), Native(expected));
    QVERIFY(SelectedRows(Queue()).isEmpty());
    QVERIFY(m_dialogs->boxes.isEmpty());
}

// As a user selects: click rows 1 and 3, click 3 again to deselect it, then
// Remove: row 1 goes and row 3 (current, no longer selected) stays.
void TestQueueEditing::removeAfterClicks() {
    SetQueue({"a", "b", "c", "d"});
    QListWidget* queue = Queue();
    const auto click = [queue](int row) {
        QTest::mouseClick(queue->viewport(), Qt::LeftButton, Qt::NoModifier,
                          queue->visualItemRect(queue->item(row)).center());
    };
    click(1);
    click(3);
    click(3);
    QCOMPARE(SelectedRows(queue), QList<int>{1});
    QCOMPARE(queue->currentRow(), 3);
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_RemoveWAV"), Qt::LeftButton);
    QCOMPARE(Items(queue), Native(QStringList{"a", "c", "d"}));
}

// The current entry moves, selected or not, and both marks travel with their entries. With b
// current and c selected, a step down gives a, c, b: c is now on row 1 and still selected, b on
// row 2 and still current. At either end a step changes nothing and shows no box. Two selected
// entries stop the move with an error box.
void TestQueueEditing::move_data() {
    QTest::addColumn<bool>("down");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<int>>("selectedAfter");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<bool>("error");
    const QStringList abc{"a", "b", "c"};
    QTest::newRow("middle down") << true << QList<int>{1} << 1 << QStringList{"a", "c", "b"} << QList<int>{2}
                                 << 2 << false;
    QTest::newRow("middle up") << false << QList<int>{1} << 1 << QStringList{"b", "a", "c"} << QList<int>{0}
                               << 0 << false;
    QTest::newRow("last down") << true << QList<int>{2} << 2 << abc << QList<int>{2} << 2 << false;
    QTest::newRow("first up") << false << QList<int>{0} << 0 << abc << QList<int>{0} << 0 << false;
    // Down counts from -1 to 0, so it only makes the first entry current and moves nothing. Up has
    // nowhere to go from there.
    QTest::newRow("no current: down makes the first current")
        << true << QList<int>{} << -1 << abc << QList<int>{} << 0 << false;
    QTest::newRow("no current: up does nothing")
        << false << QList<int>{} << -1 << abc << QList<int>{} << -1 << false;
    QTest::newRow("nothing selected still moves")
        << true << QList<int>{} << 0 << QStringList{"b", "a", "c"} << QList<int>{} << 1 << false;
    // The selection belongs to the entry, not to the row.
    QTest::newRow("selected neighbour keeps its selection")
        << true << QList<int>{2} << 1 << QStringList{"a", "c", "b"} << QList<int>{1} << 2 << false;
    QTest::newRow("two selected, down")
        << true << QList<int>{0, 1} << 1 << abc << QList<int>{0, 1} << 1 << true;
    QTest::newRow("two selected, up")
        << false << QList<int>{1, 2} << 1 << abc << QList<int>{1, 2} << 1 << true;
}

void TestQueueEditing::move() {
    QFETCH(bool, down);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, selectedAfter);
    QFETCH(int, currentAfter);
    QFETCH(bool, error);
    SetQueue({"a", "b", "c"}, selected, current);
    QCOMPARE(Queue()->currentRow(), current);

    const vellomar::TSpinButton* spin = Control<vellomar::TSpinButton>(*m_form, "SpinButton");
    QTest::mouseClick(down ? spin->DownButton() : spin->UpButton(), Qt::LeftButton);

    QCOMPARE(Items(Queue()), Native(expected));
    QCOMPARE(SelectedRows(Queue()), selectedAfter);
    QCOMPARE(Queue()->currentRow(), currentAfter);
    const QList<FakeUserDialogs::Box> boxes =
        error ? QList<FakeUserDialogs::Box>{{Kind::Error, kOneItemOnly}} : QList<FakeUserDialogs::Box>{};
    QCOMPARE(m_dialogs->boxes, boxes);
}

// The same moves as in move, but through key presses in the list, including the limits at the end
// and the error for two selected entries.
void TestQueueEditing::keyboardMove_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<bool>("error");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QTest::newRow("ctrl+down") << int(Qt::Key_Down) << ctrl << QList<int>{1} << 1
                               << QStringList{"a", "c", "b"} << 2 << false;
    QTest::newRow("ctrl+up") << int(Qt::Key_Up) << ctrl << QList<int>{1} << 1 << QStringList{"b", "a", "c"}
                             << 0 << false;
    // Arrow keys on the keypad arrive with an extra modifier, so code that compares the modifiers
    // with Ctrl alone would miss them.
    QTest::newRow("ctrl+up on the keypad") << int(Qt::Key_Up) << (ctrl | Qt::KeypadModifier) << QList<int>{2}
                                           << 2 << QStringList{"a", "c", "b"} << 1 << false;
    QTest::newRow("ctrl+down on the last")
        << int(Qt::Key_Down) << ctrl << QList<int>{2} << 2 << QStringList{"a", "b", "c"} << 2 << false;
    QTest::newRow("ctrl+down, two selected")
        << int(Qt::Key_Down) << ctrl << QList<int>{0, 1} << 1 << QStringList{"a", "b", "c"} << 1 << true;
    QTest::newRow("ctrl+up, two selected")
        << int(Qt::Key_Up) << ctrl << QList<int>{1, 2} << 2 << QStringList{"a", "b", "c"} << 2 << true;
    // Without Ctrl the arrows only move the focus, as in any list.
    QTest::newRow("down alone") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << QList<int>{1} << 1
                                << QStringList{"a", "b", "c"} << 2 << false;
}

void TestQueueEditing::keyboardMove() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(QStringList, expected);
    QFETCH(int, currentAfter);
    QFETCH(bool, error);
    SetQueue({"a", "b", "c"}, selected, current);
    Queue()->setFocus();

    QTest::keyClick(Queue(), Qt::Key(key), modifiers);

    QCOMPARE(Items(Queue()), Native(expected));
    QCOMPARE(Queue()->currentRow(), currentAfter);
    const QList<FakeUserDialogs::Box> boxes =
        error ? QList<FakeUserDialogs::Box>{{Kind::Error, kOneItemOnly}} : QList<FakeUserDialogs::Box>{};
    QCOMPARE(m_dialogs->boxes, boxes);

    const QString tip = Control<vellomar::TSpinButton>(*m_form, "SpinButton")->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("Ctrl+Up")) && tip.contains(QStringLiteral("Ctrl+Down")),
             qPrintable(tip));
}

// Names in the temporary folder, or whole addresses.
QList<QUrl> TestQueueEditing::Urls(const QStringList& names) const {
    QList<QUrl> urls;
    // A colon marks a whole address, so a file name given to this function must not contain one.
    for (const QString& name : names)
        urls << (name.contains(u':') ? QUrl(name) : QUrl::fromLocalFile(m_dir->filePath(name)));
    return urls;
}

// missing.wav is left out, because the tests need a name without a file. folder.wav is an empty
// folder with a recording's name, so it must neither become an entry nor add one.
void TestQueueEditing::MakeDropFiles() {
    QVERIFY(WriteFile(Temp("z.wav")) && WriteFile(Temp("A.WAV")) && WriteFile(Temp("c.mp3")));
    QVERIFY(WriteFile(Temp("notes.txt")));
    for (const QString& name : kOtherSources)
        QVERIFY(WriteFile(m_dir->filePath(name)));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.wav")));
}

void TestQueueEditing::drag_data() {
    QTest::addColumn<QStringList>("names"); // empty: a drag of plain text
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("expected");
    const Qt::DropActions copyOrMove = Qt::CopyAction | Qt::MoveAction;
    // One usable file is enough for the drag to be taken; the rest is left out without a box. Of
    // the six names only z.wav and A.WAV become entries, sorted around the m.wav already in the
    // queue.
    QTest::newRow("WAVs among others")
        << kDropNames << copyOrMove << true << QStringList{"A.WAV", "m.wav", "z.wav"};
    QTest::newRow("a FLAC and a text file")
        << QStringList{"s.flac", "notes.txt"} << copyOrMove << true << QStringList{"m.wav", "s.flac"};
    QTest::newRow("every kind the encoder reads")
        << kOtherSources << copyOrMove << true
        << QStringList{"b.AIF", "c.aiff", "d.ogg", "e.oga", "f.opus", "m.wav", "s.flac"};
    // folder.wav is not in this list, because a folder makes a drag acceptable by itself, as the
    // drop in folders shows.
    QTest::newRow("nothing usable") << QStringList{"c.mp3", "missing.wav", "notes.txt",
                                                   "http://example.org/w.wav"}
                                    << copyOrMove << false << QStringList{"m.wav"};
    QTest::newRow("no URLs") << QStringList() << copyOrMove << false << QStringList{"m.wav"};
    // Accepting a move could make the source delete its file.
    QTest::newRow("move only") << kDropNames << Qt::DropActions(Qt::MoveAction) << false
                               << QStringList{"m.wav"};
}

void TestQueueEditing::drag() {
    QFETCH(QStringList, names);
    QFETCH(Qt::DropActions, offered);
    QFETCH(bool, taken);
    QFETCH(QStringList, expected);
    MakeDropFiles();
    SetQueue({Temp("m.wav")});

    QMimeData mime;
    if (names.isEmpty())
        mime.setText(Temp("z.wav"));
    else
        mime.setUrls(Urls(names));
    const DragResult result = DragOnto(Queue()->viewport(), mime, offered);

    QCOMPARE(result.entered, taken);
    QCOMPARE(result.dropped, taken);
    if (taken)
        QCOMPARE(result.action, Qt::CopyAction);
    QStringList paths;
    for (const QString& name : expected)
        paths << m_dir->filePath(name);
    QCOMPARE(Items(Queue()), Native(paths));
    QVERIFY(m_dialogs->boxes.isEmpty());
}

void TestQueueEditing::dropRefusedWhileNotAccepting() {
    QVERIFY(WriteFile(Temp("z.wav")));
    QListWidget queue;
    bool accepting = false;
    new vellomar::WavDropFilter(&queue, [&accepting] { return accepting; });
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Temp("z.wav"))});

    QVERIFY(!DragOnto(queue.viewport(), mime, Qt::CopyAction).entered);
    QCOMPARE(queue.count(), 0);

    // Taking drops stops between the drag's entry and its drop.
    accepting = true;
    QVERIFY(DragOnto(queue.viewport(), mime, Qt::CopyAction, [&accepting] { accepting = false; }).entered);
    QCOMPARE(queue.count(), 0);

    accepting = true;
    QVERIFY(DragOnto(queue.viewport(), mime, Qt::CopyAction).dropped);
    QCOMPARE(Items(&queue), Native(QStringList{Temp("z.wav")}));
}

// The drop filter's callbacks call into the window: once the window's own
// part is gone (its children still there), no event the queue's viewport gets
// may reach the filter. Qt sends the viewport one as it deletes it.
void TestQueueEditing::windowTeardownReachesNoDropFilter() {
    SetQueue({Temp("a.wav"), Temp("b.wav")}, {0}, 1);
    QListWidget* queue = Queue();
    const QPointer<vellomar::WavDropFilter> dropFilter = queue->findChild<vellomar::WavDropFilter*>();
    QVERIFY(dropFilter);
    bool windowGoing = false;
    QObject::connect(m_form.get(), &QObject::destroyed, [&windowGoing] { windowGoing = true; });
    QStringList reachingTheFilter;
    // Installed after the drop filter, so it sees each event just before it.
    EventWatch watch([&](QEvent* event) {
        if (windowGoing && dropFilter)
            reachingTheFilter << QString::fromLatin1(
                QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type()));
    });
    queue->viewport()->installEventFilter(&watch);

    DestroyForm();
    QVERIFY2(windowGoing, "the window said it went");
    QVERIFY2(reachingTheFilter.isEmpty(), qPrintable(reachingTheFilter.join(QLatin1Char(' '))));
}

// Once its queue is going, the filter takes no drag: it would call into a
// queue whose list part is gone, and into whoever says whether drops are taken.
void TestQueueEditing::dropFilterLeavesAGoingQueueAlone() {
    QVERIFY(WriteFile(Temp("z.wav")));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Temp("z.wav"))});
    auto* queue = new QListWidget;
    int asked = 0;
    new vellomar::WavDropFilter(queue, [&asked] {
        ++asked;
        return true;
    });
    QVERIFY(DragOnto(queue->viewport(), mime, Qt::CopyAction).entered);
    QVERIFY(asked > 0);

    asked = 0;
    bool entered = true;
    QWidget* viewport = queue->viewport();
    QObject::connect(queue, &QObject::destroyed,
                     [&] { entered = DragOnto(viewport, mime, Qt::CopyAction).entered; });
    delete queue;
    QCOMPARE(asked, 0);
    QVERIFY(!entered);
}

void TestQueueEditing::commandLine_data() {
    QTest::addColumn<QStringList>("names"); // "<dir>" stands for the test's folder
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("refused"); // named in the one error box; empty: no box
    QTest::newRow("WAVs among others")
        << QStringList{"<dir>/z.wav", "<dir>/c.mp3", "<dir>/A.WAV", "<dir>/missing.wav", "<dir>/folder.wav"}
        << QStringList{"A.WAV", "m.wav", "z.wav"} << QStringList{"<dir>/c.mp3", "<dir>/missing.wav"};
    // The queue holds full paths, whatever the file manager passed.
    QTest::newRow("relative names") << QStringList{"z.wav", "./sub/../A.WAV"}
                                    << QStringList{"A.WAV", "m.wav", "z.wav"} << QStringList{};
    QTest::newRow("the same file twice, queued once") << QStringList{"<dir>/z.wav", "<dir>/z.wav", "./z.wav"}
                                                      << QStringList{"m.wav", "z.wav"} << QStringList{};
    QTest::newRow("nothing usable") << QStringList{"missing.wav", "<dir>/c.mp3"} << QStringList{"m.wav"}
                                    << QStringList{"missing.wav", "<dir>/c.mp3"};
    QTest::newRow("no names") << QStringList{} << QStringList{"m.wav"} << QStringList{};
    QTest::newRow("a FLAC and an AIFF")
        << QStringList{"s.flac", "c.aiff"} << QStringList{"c.aiff", "m.wav", "s.flac"} << QStringList{};
    QTest::newRow("a text file refused")
        << QStringList{"f.opus", "notes.txt"} << QStringList{"f.opus", "m.wav"} << QStringList{"notes.txt"};
}

void TestQueueEditing::commandLine() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, refused);
    MakeDropFiles();
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
    SetQueue({Temp("m.wav")});
    const auto resolve = [this](QStringList texts) {
        return texts.replaceInStrings(QStringLiteral("<dir>"), m_dir->path());
    };
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_form->AddCommandLineFiles(resolve(names));
    QDir::setCurrent(previous);

    QStringList paths;
    for (const QString& name : expected)
        paths << m_dir->filePath(name);
    QCOMPARE(Items(Queue()), Native(paths));
    QList<FakeUserDialogs::Box> boxes;
    if (!refused.isEmpty())
        boxes << FakeUserDialogs::Box{
            Kind::Error,
            QStringLiteral("These are not existing WAV, FLAC, AIFF, Ogg or Opus files and were not "
                           "added:\n") +
                resolve(refused).join(u'\n')};
    QCOMPARE(m_dialogs->boxes, boxes);
}

// A library: nested folders, files the queue does not take, a hidden folder
// and file, a link to a folder in the tree, one to a folder outside it and a
// link loop. Windows has no symbolic links of Qt's making (QFile::link makes
// a shortcut file there), so its library has no links.
void TestQueueEditing::MakeFolderTree() {
    QDir dir(m_dir->path());
    for (const char* folder : {"Lib/b/d", "Lib/.hidden", "Lib/Empty", "Out"})
        QVERIFY(dir.mkpath(QString::fromLatin1(folder)));
    for (const char* file : {"Lib/a.wav", "Lib/b/c.wav", "Lib/b/d/e.flac", "Lib/F.WAV", "Lib/notes.txt",
                             "Lib/x.mp3", "Lib/.hidden/h.wav", "Lib/b/.h.wav", "Out/o.wav"})
        QVERIFY(WriteFile(Temp(file)));
#ifndef _WIN32
    QVERIFY(QFile::link(Temp("Lib/b"), Temp("Lib/link")));
    QVERIFY(QFile::link(Temp("Out"), Temp("Lib/out")));
    QVERIFY(QFile::link(Temp("Lib"), Temp("Lib/b/d/loop")));
#endif
}

// What the tree gives, in the queue's order, with m.wav queued before.
QStringList TestQueueEditing::TreeFiles() const {
    QStringList files;
    for (const char* file :
         {"Lib/a.wav", "Lib/b/c.wav", "Lib/b/d/e.flac", "Lib/F.WAV", "Lib/out/o.wav", "m.wav"})
        files << Temp(file);
#ifdef _WIN32
    files.removeOne(Temp("Lib/out/o.wav")); // reached through a link
#endif
    return files;
}

void TestQueueEditing::folders_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("drop") << "drop";
    QTest::newRow("command line") << "command line";
    QTest::newRow("command line, relative") << "relative";
    QTest::newRow("context menu") << "menu";
}

void TestQueueEditing::folders() {
    QFETCH(QString, how);
    MakeFolderTree();
    SetQueue({Temp("m.wav")});
    QMimeData mime;
    if (how == "drop") {
        mime.setUrls({QUrl::fromLocalFile(Temp("Lib")), QUrl::fromLocalFile(Temp("Lib/notes.txt"))});
        QVERIFY(DragOnto(Queue()->viewport(), mime, Qt::CopyAction | Qt::MoveAction).dropped);
    } else if (how == "command line") {
        m_form->AddCommandLineFiles({Temp("Lib") + "/"});
    } else if (how == "relative") {
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(Temp("Lib/b")));
        m_form->AddCommandLineFiles({QStringLiteral("../../Lib")});
        QDir::setCurrent(previous);
    } else {
        m_dialogs->folderAnswers << Temp("Lib");
        m_form->AddFolderAction()->trigger();
        QCOMPARE(m_dialogs->folderRequests.size(), 1);
    }
    QVERIFY(QTest::qWaitFor([this] { return !m_form->AddingFolders(); }, 30000));

    QCOMPARE(Items(Queue()), Native(TreeFiles()));
    for (int row = 0; row + 1 < Queue()->count(); ++row)
        QCOMPARE(Queue()->item(row)->data(vellomar::kAddedFolderRole).toString(), Native(Temp("Lib")));
    QCOMPARE(Queue()->item(Queue()->count() - 1)->data(vellomar::kAddedFolderRole), QVariant());
    QVERIFY(m_dialogs->boxes.isEmpty());
}

void TestQueueEditing::sameFileByAnotherName_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name"); // under the test's folder
    QTest::newRow("a link to it") << "dialog"
                                  << "link-to-a.wav";
    QTest::newRow("through a linked folder") << "dialog"
                                             << "linked/a.wav";
    QTest::newRow("with ./") << "dialog"
                             << "./a.wav";
    // A case-blind disk gives one file for both names; a link stands in for it here.
    QTest::newRow("another case on a case-blind disk") << "dialog"
                                                       << "A.WAV";
    QTest::newRow("dropped") << "drop"
                             << "A.WAV";
    QTest::newRow("named on the command line") << "command line"
                                               << "linked/a.wav";
}

// One entry per file: the same file by another name is not queued again,
// and a file of another name stays apart.
void TestQueueEditing::sameFileByAnotherName() {
    QFETCH(QString, how);
    QFETCH(QString, name);
    QVERIFY(WriteFile(Temp("a.wav")) && WriteFile(Temp("b.wav")));
#ifdef _WIN32
    // Windows' disks are case-blind themselves: A.WAV is a.wav there.
    if (name.contains(QLatin1String("link")))
        QSKIP("needs a symbolic link, which Qt makes as a .lnk shortcut file on Windows");
#else
    QVERIFY(QFile::link(Temp("a.wav"), Temp("link-to-a.wav")));
    QVERIFY(QFile::link(m_dir->path(), Temp("linked")));
    QVERIFY(QFile::link(Temp("a.wav"), Temp("A.WAV")));
#endif
    Add({Temp("a.wav")});
    const QString other = m_dir->path() + "/" + name;
    if (how == "drop") {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(other), QUrl::fromLocalFile(Temp("b.wav"))});
        QVERIFY(DragOnto(Queue()->viewport(), mime, Qt::CopyAction).dropped);
    } else if (how == "command line") {
        m_form->AddCommandLineFiles({other, Temp("b.wav")});
    } else {
        Add({other, Temp("b.wav")});
    }
    QCOMPARE(Items(Queue()), Native(QStringList{Temp("a.wav"), Temp("b.wav")}));
    QVERIFY(m_dialogs->boxes.isEmpty());
}

// A folder added again queues nothing twice and says once how many of its
// files were queued already; a file new in it is queued.
void TestQueueEditing::folderAddedAgainSaysOnceWhatWasQueued() {
#ifdef _WIN32
    QSKIP("the second name reaches the folder through a symbolic link, which Windows' library lacks");
#endif
    MakeFolderTree();
    SetQueue({Temp("m.wav")});
    m_dialogs->folderAnswers << Temp("Lib");
    m_form->AddFolderAction()->trigger();
    QVERIFY(QTest::qWaitFor([this] { return !m_form->AddingFolders(); }, 30000));
    QCOMPARE(Items(Queue()), Native(TreeFiles()));
    QVERIFY(m_dialogs->boxes.isEmpty());

    QVERIFY(WriteFile(Temp("Lib/b/new.wav")));
    // Both at once, once by a name through a link: one notice for the lot.
    m_form->AddCommandLineFiles({Temp("Lib"), Temp("Lib/b/d/loop")});
    QVERIFY(QTest::qWaitFor([this] { return !m_form->AddingFolders(); }, 30000));
    QStringList expected = TreeFiles();
    expected.insert(3, Temp("Lib/b/new.wav"));
    QCOMPARE(Items(Queue()), Native(expected));
    QCOMPARE(m_dialogs->boxes.size(), 1);
    // The five of the first add twice, and new.wav once more through the link.
    QCOMPARE(m_dialogs->boxes[0].text,
             QStringLiteral("11 files were already queued and were not added again."));
}

void TestQueueEditing::addFolderEntryAndShortcut() {
    QAction* entry = m_form->AddFolderAction();
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("Add folder\u2026"));
    QVERIFY(Queue()->actions().contains(entry));
    QCOMPARE(Queue()->contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(!entry->shortcut().isEmpty());
    QVERIFY(entry->isShortcutVisibleInContextMenu());

    // The shortcut asks for a folder wherever the focus is in the window.
    MakeFolderTree();
    m_dialogs->folderAnswers << Temp("Out");
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    Control<QPushButton>(*m_form, "Button_AddWAV")->setFocus();
    QTest::keySequence(m_form.get(), entry->shortcut());
    QCOMPARE(m_dialogs->folderRequests.size(), 1);
    QVERIFY(QTest::qWaitFor([this] { return !m_form->AddingFolders(); }, 30000));
    QCOMPARE(Items(Queue()), Native(QStringList{Temp("Out/o.wav")}));

    // Cancelled: nothing is added.
    m_form->AddFolderAction()->trigger();
    QCOMPARE(m_dialogs->folderRequests.size(), 2);
    QVERIFY(!m_form->AddingFolders());
    QCOMPARE(Queue()->count(), 1);
}

// Files found while a run works on the queue wait until it is over.
void TestQueueEditing::foldersWaitForARun() {
    MakeFolderTree();
    QListWidget queue;
    bool accepting = false;
    vellomar::FolderIntake intake(queue, [&accepting] { return accepting; }, {});
    intake.Add({Temp("Lib")});
    QTest::qWait(300);
    QCOMPARE(queue.count(), 0);
    QVERIFY(intake.Busy());
    accepting = true;
    QVERIFY(QTest::qWaitFor([&intake] { return !intake.Busy(); }, 30000));
    QCOMPARE(queue.count(), TreeFiles().size() - 1); // all but m.wav, which is not queued here
}

VELLOMAR_QTEST_MAIN(TestQueueEditing)

#include "test_queue_editing.moc"
