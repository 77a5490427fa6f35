/*
 * Checks how the form picks the encoder file and the two folders, opens the usage text and follows
 * the link on its about page. In most tests FakeUserDialogs stands in for the user: answers are
 * queued in m_dialogs before a click, and the requests, message boxes and opened URLs it recorded
 * are compared afterwards. Files and folders that a row needs are made below m_dir. The last test
 * uses the real QtUserDialogs instead and operates its modal dialog from a timer, which has to be
 * started before the blocking call.
 */
#include "FormControls.h"
#include "QtTestMain.h"
#include "ShownFormTest.h"
#include "TFormMain.h"
#include "TextWindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using vellomar::QtUserDialogs;
using vellomar::TFormMain;
using vellomar::testing::FakeUserDialogs;
using Kind = FakeUserDialogs::Kind;
using Box = FakeUserDialogs::Box;

namespace {

// The tests compare message texts with the form's wording, so a change of wording there has to be
// repeated here.
const QString kNotTheEncoder = QStringLiteral("You have to select the file \"LAME.EXE\"!");
const QString kNoLocation = QStringLiteral("You must set the location of LAME.EXE!");

// Acts on the real folder dialog once it is up, as a user would.
void WhenFolderDialogOpens(const std::function<void(QFileDialog&)>& act) {
    // The real dialog blocks its caller in a nested event loop, so this has to be called
    // beforehand; the timer then ticks inside that loop. The action is copied into the connection,
    // but whatever it captured by reference must live until the dialog has closed.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // The cast gives null when no modal widget is up or it is of another type, and the next
        // tick 10 ms later tries again.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before acting, because simulated typing can process events and a further tick
        // would act on the dialog twice. Deletion is deferred since the timer is still emitting
        // and its connection owns the action called next.
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

// Replaces what the file held. A short write counts as failure too, not just a failed open.
bool WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Finds the button by role, as its caption can vary with the dialog's mode and language. The
// object name "buttonBox" belongs to Qt's own dialog widget; a native platform dialog has no such
// child, and the result is then null.
QAbstractButton* AcceptButton(QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!buttons)
        return nullptr;
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return button;
    return nullptr;
}

} // namespace

class TestPathPickers : public vellomar::testing::ShownFormTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void browseLame_data();
    void browseLame();
    void lameDialogProposesLastChoice();
    void encoderFoundOnThePath_data();
    void encoderFoundOnThePath();
    void lameDialogStartsInTheEncodersFolder_data();
    void lameDialogStartsInTheEncodersFolder();

    void browseFolder_data();
    void browseFolder();

    void usage_data();
    void usage();
    void usageShowsEncoderHelp();
    void aboutLinkOpensShownAddress();

    void realFolderDialog_data();
    void realFolderDialog();

private:
    void ShowPage(QWidget* page);
    QString TempPath(const QString& name) const { return m_dir->filePath(name); }
};

void TestPathPickers::init() {
    QVERIFY(CreateForm());
    QVERIFY(ShowForm());
    // Must come after ShowForm(): the tests compare the complete list of boxes, so one left from
    // the load would break them.
    m_dialogs->boxes.clear(); // whatever the load had to say
    ShowPage(Control<QWidget>(*m_form, "TabSheet_Settings"));
}

void TestPathPickers::cleanup() {
    DestroyForm();
}

void TestPathPickers::ShowPage(QWidget* page) {
    auto* pages = m_form->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    QVERIFY(pages);
    pages->setCurrentWidget(page);
}

// The location column is the label text expected afterwards. The test sets it to /usr/bin/lame
// first, so that value means the choice was not taken over. An empty choice is how the fake dialog
// reports a cancel.
void TestPathPickers::browseLame_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QList<Box>>("boxes");
    // Case is kept: on this file system a lower-cased path names another file.
    QTest::newRow("upper-case encoder name") << "/opt/Tools/LAME"
                                             << "/opt/Tools/LAME" << QList<Box>{};
    QTest::newRow("encoder in a folder with capitals") << "/home/Ann Lee/bin/lame"
                                                       << "/home/Ann Lee/bin/lame" << QList<Box>{};
    QTest::newRow("another program") << "/opt/tools/encoder"
                                     << "/usr/bin/lame" << QList<Box>{{Kind::Error, kNotTheEncoder}};
    QTest::newRow("cancelled") << ""
                               << "/usr/bin/lame" << QList<Box>{};
}

void TestPathPickers::browseLame() {
    QFETCH(QString, chosen);
    QFETCH(QString, location);
    QFETCH(QList<Box>, boxes);

    Control<QLabel>(*m_form, "Label_Location")->setText(QStringLiteral("/usr/bin/lame"));
    m_dialogs->openFileAnswers << chosen;
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_BrowseLAME"), Qt::LeftButton);

    // One press asks once, even when the choice is rejected: the error box is shown and the dialog
    // does not open again by itself.
    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    QCOMPARE(Control<QLabel>(*m_form, "Label_Location")->text(), location);
    QCOMPARE(m_dialogs->boxes, boxes);
}

void TestPathPickers::lameDialogProposesLastChoice() {
    m_dialogs->openFileAnswers << QStringLiteral("/opt/Tools/LAME") << QStringLiteral("/opt/tools/encoder")
                               << QString() << QString();
    // Each press uses up one queued answer, so request i shows what answer i - 1 left behind:
    // "lame" at first, then the accepted path, then the rejected one, which the cancel leaves in
    // place.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(Control<QPushButton>(*m_form, "Button_BrowseLAME"), Qt::LeftButton);

    QCOMPARE(m_dialogs->fileRequests.size(), 4);
    QCOMPARE(m_dialogs->fileRequests[0].proposedName, QStringLiteral("lame"));
    QCOMPARE(m_dialogs->fileRequests[1].proposedName, QStringLiteral("/opt/Tools/LAME"));
    // A rejected choice is still where the user was; a cancel changes nothing.
    QCOMPARE(m_dialogs->fileRequests[2].proposedName, QStringLiteral("/opt/tools/encoder"));
    QCOMPARE(m_dialogs->fileRequests[3].proposedName, QStringLiteral("/opt/tools/encoder"));
    // The label and the proposed name part ways here: the label keeps the last accepted file,
    // while the dialog proposes the rejected one.
    QCOMPARE(Control<QLabel>(*m_form, "Label_Location")->text(), QStringLiteral("/opt/Tools/LAME"));
}

void TestPathPickers::encoderFoundOnThePath_data() {
    QTest::addColumn<QString>("saved");    // in SETTINGS.INI; empty: no key
    QTest::addColumn<bool>("lameOnPath");  // an executable lame on the PATH
    QTest::addColumn<QString>("expected"); // "found": the one on the PATH
    QTest::newRow("found on the PATH") << QString() << true << "found";
    QTest::newRow("a saved location stays") << "/opt/Tools/lame" << true << "/opt/Tools/lame";
    QTest::newRow("none on the PATH") << QString() << false << QString();
}

// A first start with the encoder installed: its location is shown at once,
// and only "Save Settings" writes it.
void TestPathPickers::encoderFoundOnThePath() {
    QFETCH(QString, saved);
    QFETCH(bool, lameOnPath);
    QFETCH(QString, expected);
    // The form from init() has already loaded its settings under the normal PATH, so a new one is
    // needed. The settings file and PATH must both be ready before ShowForm(), when the location
    // is determined.
    DestroyForm();
    QVERIFY(CreateForm());
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(other));
    // A file that is not executable is no encoder.
    QVERIFY(WriteText(other + QStringLiteral("/lame"), "not a program"));
    const QString lame = bin + QStringLiteral("/lame");
    if (lameOnPath) {
        QVERIFY(WriteText(lame, "#!/bin/sh\n"));
        // The owner's execute bit is what sets this file apart from the one in the other folder.
        QVERIFY(QFile::setPermissions(lame, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    if (!saved.isEmpty())
        QVERIFY(
            WriteText(SettingsPath(), "[Primary Settings]\nLocation of LAME.EXE=" + saved.toUtf8() + "\n"));
    // Put back before the QVERIFY on the result, because a failing QVERIFY returns at once and the
    // changed PATH would stay in force for the tests that follow.
    const QByteArray path = qgetenv("PATH");
    // The folder with the non-executable lame comes first, so a search that ignored permissions
    // would stop at the wrong file. No system folder is listed, so an encoder installed on the
    // machine cannot upset the "none on the PATH" row.
    qputenv("PATH", (other + u':' + bin).toUtf8());
    const bool shown = ShowForm();
    qputenv("PATH", path);
    QVERIFY(shown);

    QCOMPARE(Control<QLabel>(*m_form, "Label_Location")->text(),
             expected == QLatin1String("found") ? lame : expected);
    // Finding an encoder must not write settings: after the load the file exists just in the row
    // that wrote it beforehand.
    QCOMPARE(QFile::exists(SettingsPath()), !saved.isEmpty());
    // Completes the first-start case: once the user saves, the location that was found by search
    // has to appear in the file.
    if (expected == QLatin1String("found")) {
        QTest::mouseClick(Control<QPushButton>(*m_form, "Button_SaveSettings"), Qt::LeftButton);
        QFile file(SettingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Location of LAME.EXE=" + lame.toUtf8()));
    }
}

void TestPathPickers::lameDialogStartsInTheEncodersFolder_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("startDir"); // empty: the current folder
    QTest::newRow("an encoder shown") << "/opt/Tools/lame"
                                      << "/opt/Tools";
    QTest::newRow("none") << QString() << QString();
}

void TestPathPickers::lameDialogStartsInTheEncodersFolder() {
    QFETCH(QString, location);
    QFETCH(QString, startDir);
    Control<QLabel>(*m_form, "Label_Location")->setText(location);
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_BrowseLAME"), Qt::LeftButton);
    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    // The start folder is the one holding the encoder, so /opt/Tools/lame gives /opt/Tools.
    // Without a location the expected value is worked out here, as the current folder is not known
    // when the rows are built.
    QCOMPARE(m_dialogs->fileRequests[0].startDir, startDir.isEmpty() ? QDir::currentPath() : startDir);
}

void TestPathPickers::browseFolder_data() {
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<QString>("chosen"); // relative to the test's folder; empty: cancel
    QTest::addColumn<bool>("confirm");   // the answer to "create it?"
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("shown"); // the label shows the chosen folder
    QTest::addColumn<bool>("failsToCreate");

    // Both folder buttons must behave alike, so the five cases are written once and run for each,
    // giving ten rows. The names are streamed as const char*, which Qt Test stores as QString to
    // suit the columns.
    const struct {
        const char* tag;
        const char* button;
        const char* label;
    } pickers[] = {{"MP3", "Button_BrowseMP3Dir", "Label_MP3Dir"},
                   {"WAV", "Button_BrowseWAVDir", "Label_WAVDir"}};
    for (const auto& p : pickers) {
        QTest::addRow("%s: existing folder", p.tag)
            << p.button << p.label << "MP3 Out" << false << false << true << false;
        QTest::addRow("%s: missing folder, confirmed", p.tag)
            << p.button << p.label << "New/Deep Out" << true << true << true << false;
        QTest::addRow("%s: missing folder, declined", p.tag)
            << p.button << p.label << "New/Deep Out" << false << true << false << false;
        QTest::addRow("%s: cancelled", p.tag)
            << p.button << p.label << "" << false << false << false << false;
        // "a file" is a regular file, so no folder can be created below it. This fails regardless
        // of the permissions the test runs with.
        QTest::addRow("%s: folder cannot be made", p.tag)
            << p.button << p.label << "a file/Out" << true << true << false << true;
    }
}

void TestPathPickers::browseFolder() {
    QFETCH(QString, buttonName);
    QFETCH(QString, labelName);
    QFETCH(QString, chosen);
    QFETCH(bool, confirm);
    QFETCH(bool, asked);
    QFETCH(bool, shown);
    QFETCH(bool, failsToCreate);

    // QDir::mkdir() returns false for a folder that already exists, so this check also demands an
    // m_dir without leftovers from the previous row.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("MP3 Out")));
    QFile file(TempPath(QStringLiteral("a file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    auto* button = m_form->findChild<QPushButton*>(buttonName);
    auto* label = m_form->findChild<QLabel*>(labelName);
    QVERIFY(button && label);
    // A marker no row chooses: if it is still shown after the click, the label was left alone.
    label->setText(QStringLiteral("/previous"));
    const QString path = chosen.isEmpty() ? QString() : TempPath(chosen);
    // Has to be read before the click, which may create the folder.
    const bool existed = !chosen.isEmpty() && QFileInfo(path).isDir();
    m_dialogs->folderAnswers << path;
    // An answer is queued in every row, even where no question is due; the comparison of the boxes
    // below reveals a question asked without need.
    m_dialogs->questionAnswers << confirm;

    QTest::mouseClick(button, Qt::LeftButton);

    // The dialog starts in the current folder, not in the folder the label shows.
    QCOMPARE(m_dialogs->folderRequests, QStringList{QDir::currentPath()});
    QCOMPARE(label->text(), shown ? path : QStringLiteral("/previous"));
    QList<Box> expected;
    // The order counts, as the lists are compared element by element. "New/Deep Out" gives one
    // question; "a file/Out" gives the question and then the error.
    if (asked)
        expected << Box{Kind::Question,
                        QStringLiteral("The folder \"%1\" does not exist. Create it?").arg(path)};
    if (failsToCreate)
        expected << Box{Kind::Error, QStringLiteral("The folder \"%1\" could not be created!").arg(path)};
    QCOMPARE(m_dialogs->boxes, expected);
    // After the click the folder exists if it did before or if it was accepted. When "New/Deep
    // Out" is confirmed both levels must have been made; when it is declined, existed and shown
    // are both false and nothing may appear on disk.
    if (!chosen.isEmpty())
        QCOMPARE(QFileInfo(path).isDir(), existed || shown);
}

void TestPathPickers::usage_data() {
    // An empty script means that no encoder file is written, so "encoder missing as well" has
    // neither usage.txt nor a program to start.
    QTest::addColumn<QString>("location"); // "<dir>" stands for the test's folder
    QTest::addColumn<bool>("usageExists");
    QTest::addColumn<QString>("script"); // when not empty: the encoder is this shell script
    QTest::addColumn<QString>("opened"); // empty: nothing opened
    QTest::addColumn<QString>("error");  // the start of the one error box; empty: none
    QTest::newRow("no location") << "" << true << ""
                                 << "" << kNoLocation;
    QTest::newRow("usage.txt beside the encoder") << "<dir>/lame" << true << ""
                                                  << "<dir>/usage.txt"
                                                  << "";
    // Without usage.txt the encoder is asked for its help; see usageShowsEncoderHelp.
    QTest::newRow("encoder missing as well") << "<dir>/lame" << false << ""
                                             << ""
                                             << "\"<dir>/lame --longhelp\" could not be started: ";
    QTest::newRow("encoder without help") << "<dir>/lame" << false << "exit 0"
                                          << ""
                                          << "\"<dir>/lame --longhelp\" printed no help text.";
    // Only the encoder is run: another program named here is not started.
    QTest::newRow("not the encoder") << "<dir>/encoder" << false << "touch \"$0.ran\""
                                     << ""
                                     << "The file \"<dir>/usage.txt\" does not exist!";
}

void TestPathPickers::usage() {
    QFETCH(QString, location);
    QFETCH(bool, usageExists);
    QFETCH(QString, script);
    QFETCH(QString, opened);
    QFETCH(QString, error);
    // The text is taken by value because replace() changes the string in place, and the fetched
    // columns are needed again later.
    const auto resolve = [this](QString text) {
        return text.replace(QStringLiteral("<dir>"), m_dir->path());
    };

    // Opening for writing is enough to create the file; it stays empty, as just its presence
    // decides what the button does.
    if (usageExists) {
        QFile usage(TempPath(QStringLiteral("usage.txt")));
        QVERIFY(usage.open(QIODevice::WriteOnly));
    }
    if (!script.isEmpty()) {
        QFile encoder(resolve(location));
        QVERIFY(encoder.open(QIODevice::WriteOnly));
        encoder.write(("#!/bin/sh\n" + script + "\n").toUtf8());
        // Closed before it is run: the script must have reached the disk, and Linux refuses to
        // execute a file that is still open for writing.
        encoder.close();
        QVERIFY(encoder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    Control<QLabel>(*m_form, "Label_Location")->setText(resolve(location));
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_Usage"), Qt::LeftButton);

    QList<QUrl> urls;
    if (!opened.isEmpty())
        urls << QUrl::fromLocalFile(resolve(opened));
    QCOMPARE(m_dialogs->openedUrls, urls);
    if (error.isEmpty()) {
        QCOMPARE(m_dialogs->boxes, QList<Box>{});
    } else {
        QCOMPARE(m_dialogs->boxes.size(), 1);
        QCOMPARE(m_dialogs->boxes[0].kind, Kind::Error);
        // Just the start is compared, because the message for a failed start goes on with a reason
        // supplied by the system.
        QVERIFY2(m_dialogs->boxes[0].text.startsWith(resolve(error)), qPrintable(m_dialogs->boxes[0].text));
    }
    // In the "not the encoder" row the script would run touch "$0.ran", where $0 is its own path,
    // so <dir>/encoder.ran would betray that it had been started. In no row of this test may a
    // help window appear either.
    QVERIFY(!QFile::exists(resolve(location) + QStringLiteral(".ran")));
    QVERIFY(!m_form->findChild<QWidget*>(QStringLiteral("UsageWindow")));
}

// Debian's lame has no usage.txt beside it: its own help is shown instead.
void TestPathPickers::usageShowsEncoderHelp() {
    const QString lame = QStringLiteral("/usr/bin/lame");
    // Depends on a program installed on the machine, so the test is skipped rather than failed
    // where that is absent. A usage.txt beside it would take precedence over the help output,
    // hence the second condition.
    if (!QFileInfo(lame).isExecutable())
        QSKIP("needs Debian's lame at /usr/bin/lame");
    if (QFile::exists(QStringLiteral("/usr/bin/usage.txt")))
        QSKIP("/usr/bin/usage.txt exists, so it would be opened instead");
    Control<QLabel>(*m_form, "Label_Location")->setText(lame);

    // Both passes make the same checks, and the count of one window matters most in the second,
    // where a newly created window would make it two.
    for (int press = 0; press < 2; ++press) {
        QTest::mouseClick(Control<QPushButton>(*m_form, "Button_Usage"), Qt::LeftButton);
        QCOMPARE(m_dialogs->boxes, QList<Box>{});
        QCOMPARE(m_dialogs->openedUrls, QList<QUrl>{});
        // A second press shows the same window again, not another one.
        const auto windows = m_form->findChildren<vellomar::TextWindow*>(QStringLiteral("UsageWindow"));
        QCOMPARE(windows.size(), 1);
        vellomar::TextWindow* window = windows.first();
        QVERIFY(window->isVisible());
        // The window is found among the form's children, yet it must be a top-level window of its
        // own and not a widget embedded in the form.
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowTitle(), QStringLiteral("lame"));
        // lame names itself by the path it was started with.
        QVERIFY2(window->Text().contains(QStringLiteral("usage: /usr/bin/lame [options] <infile> [outfile]")),
                 qPrintable(window->Text().left(300)));
        // --longhelp, not the short help: the long one lists the ID3 options.
        QVERIFY(window->Text().contains(QStringLiteral("--tt <title>")));
        auto* view = window->findChild<QPlainTextEdit*>();
        QVERIFY(view && view->isReadOnly());
        // Closing it here gives the second pass its point: isVisible() can then hold only if the
        // press has shown the window again.
        window->close();
    }
}

void TestPathPickers::aboutLinkOpensShownAddress() {
    // The label is on the about page, which must be in front for the click to reach it.
    ShowPage(Control<QWidget>(*m_form, "TabSheet_About"));
    const QString address = Control<QLabel>(*m_form, "Label_About2")->text();
    QCOMPARE(address, QStringLiteral("http://www.example.org/vellomar/"));
    QTest::mouseClick(Control<QLabel>(*m_form, "Label_About2"), Qt::LeftButton);
    // Compared with the text read from the label, so the address shown and the address opened
    // cannot drift apart.
    QCOMPARE(m_dialogs->openedUrls, QList<QUrl>{QUrl(address)});
}

// The real folder dialog: a typed folder that does not exist can be accepted.
void TestPathPickers::realFolderDialog_data() {
    // An entry starting with "<dir>" becomes an absolute path; the others are typed relative to
    // the folder in which the dialog opens. The expected column is relative to the test's folder
    // in both cases.
    QTest::addColumn<QString>("typed"); // empty: the user cancels
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing folder") << "New Out"
                                    << "New Out";
    QTest::newRow("existing folder") << "MP3 Out"
                                     << "MP3 Out";
    QTest::newRow("missing nested folder, pasted") << "<dir>/a/b"
                                                   << "a/b";
    QTest::newRow("cancelled") << ""
                               << "";
}

void TestPathPickers::realFolderDialog() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("MP3 Out")));
    typed.replace(QStringLiteral("<dir>"), m_dir->path());

    // The action records its findings in these two flags, and the checks wait until the dialog has
    // closed. A QVERIFY inside the lambda would return from the lambda alone and leave the dialog
    // open.
    bool acted = false;
    bool acceptEnabled = false;
    // Every path through this action ends in accept->click() or dialog.reject(). One that did
    // neither would leave PickFolder() waiting in its modal loop.
    WhenFolderDialogOpens([&](QFileDialog& dialog) {
        acted = true;
        if (typed.isEmpty()) {
            dialog.reject();
            return;
        }
        // Like the button box, this edit is found by the object name Qt gives it in its own
        // dialog. If either is missing the dialog is rejected, acceptEnabled stays false and the
        // test fails further down instead of hanging.
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QAbstractButton* accept = AcceptButton(dialog);
        if (!edit || !accept) {
            dialog.reject();
            return;
        }
        edit->setFocus();
        // A whole path is pasted: typed key by key, the dialog's completion
        // would select the folders passed on the way.
        if (QDir::isAbsolutePath(typed))
            edit->setText(typed);
        else
            QTest::keyClicks(edit, typed);
        // Read after the text is in, since the point is whether the dialog offers to accept a
        // folder that does not exist yet.
        acceptEnabled = accept->isEnabled();
        if (acceptEnabled)
            accept->click();
        else
            dialog.reject();
    });

    QtUserDialogs dialogs;
    // Blocks until the action above has closed the dialog, so both flags are settled when it
    // returns.
    const QString chosen = dialogs.PickFolder(m_dir->path());
    // Without this check the cancelled row could pass on an empty result although no dialog had
    // been operated.
    QVERIFY(acted);
    if (typed.isEmpty()) {
        QVERIFY(chosen.isEmpty());
        return;
    }
    QVERIFY(acceptEnabled);
    // Cleaned first, so that a trailing or doubled slash in the returned path does not count as a
    // difference.
    QCOMPARE(QDir::cleanPath(chosen), TempPath(expected));
}

// The class is defined in this source file rather than a header, so its moc output is included
// below, where the full definition is already known.
VELLOMAR_QTEST_MAIN(TestPathPickers)

#include "test_path_pickers.moc"
