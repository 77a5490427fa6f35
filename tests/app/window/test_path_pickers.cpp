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

// The names a user meets on each system. Windows shows and stores the paths
// a user picks lower-cased and its encoder is lame.exe; elsewhere case is
// kept, since a lower-cased path would name another file.
struct SystemNames {
    const char* encoder;      // the encoder's file name
    const char* upperChosen;  // an encoder picked in capitals ...
    const char* upperShown;   // ... and as it is shown
    const char* spaceChosen;  // an encoder in a folder with capitals and a space ...
    const char* spaceShown;   // ... and as it is shown
    const char* otherChosen;  // another program picked ...
    const char* otherShown;   // ... and as the dialog proposes it next
    const char* shownBefore;  // the encoder shown before a pick
    const char* savedEncoder; // an encoder in a folder of its own ...
    const char* savedFolder;  // ... and that folder
};
#ifdef _WIN32
constexpr SystemNames kNames{"lame.exe",
                             "C:/Tools/LAME.EXE",
                             "c:/tools/lame.exe",
                             "C:/Users/Ann Lee/bin/lame.exe",
                             "c:/users/ann lee/bin/lame.exe",
                             "C:/Tools/encoder.exe",
                             "c:/tools/encoder.exe",
                             "c:/program files/lame/lame.exe",
                             "C:/Tools/lame.exe",
                             "C:/Tools"};
#else
constexpr SystemNames kNames{"lame",
                             "/opt/Tools/LAME",
                             "/opt/Tools/LAME",
                             "/home/Ann Lee/bin/lame",
                             "/home/Ann Lee/bin/lame",
                             "/opt/tools/encoder",
                             "/opt/tools/encoder",
                             "/usr/bin/lame",
                             "/opt/Tools/lame",
                             "/opt/Tools"};
#endif

// A picked folder as the window shows it.
QString Shown(QString path) {
#ifdef _WIN32
    for (QChar& c : path)
        if (c >= u'A' && c <= u'Z')
            c = c.toLower();
#endif
    return path;
}

// What stands at the encoder's location in the usage rows.
enum class Encoder {
    None,    // nothing
    Silent,  // a program that prints nothing and succeeds
    Tracing, // a program that leaves "<location>.ran" when it runs
};

// Puts a program that behaves as `encoder` says at `location`: a shell
// script here, the Windows fake encoder there.
bool PlaceEncoder(Encoder encoder, const QString& location) {
    if (encoder == Encoder::None)
        return true;
#ifdef _WIN32
    if (!QFile::copy(qEnvironmentVariable("VELLOMAR_FAKE_LAME"), location))
        return false;
    if (encoder == Encoder::Silent)
        qputenv("FAKE_LAME_MODE", "nowrite");
    else
        qputenv("FAKE_LAME_LOG", (location + QStringLiteral(".ran")).toUtf8());
    return true;
#else
    const QByteArray script = encoder == Encoder::Silent ? "exit 0" : "touch \"$0.ran\"";
    return WriteText(location, "#!/bin/sh\n" + script + "\n") &&
           QFile::setPermissions(location, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}

} // namespace

Q_DECLARE_METATYPE(Encoder)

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
#ifdef _WIN32
    qunsetenv("FAKE_LAME_MODE");
    qunsetenv("FAKE_LAME_LOG");
#endif
}

void TestPathPickers::ShowPage(QWidget* page) {
    auto* pages = m_form->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    QVERIFY(pages);
    pages->setCurrentWidget(page);
}

void TestPathPickers::browseLame_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::newRow("upper-case encoder name") << kNames.upperChosen << kNames.upperShown << QList<Box>{};
    QTest::newRow("encoder in a folder with capitals")
        << kNames.spaceChosen << kNames.spaceShown << QList<Box>{};
    QTest::newRow("another program") << kNames.otherChosen << kNames.shownBefore
                                     << QList<Box>{{Kind::Error, kNotTheEncoder}};
    QTest::newRow("cancelled") << "" << kNames.shownBefore << QList<Box>{};
}

void TestPathPickers::browseLame() {
    QFETCH(QString, chosen);
    QFETCH(QString, location);
    QFETCH(QList<Box>, boxes);

    Control<QLabel>(*m_form, "Label_Location")->setText(QString::fromUtf8(kNames.shownBefore));
    m_dialogs->openFileAnswers << chosen;
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_BrowseLAME"), Qt::LeftButton);

    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    QCOMPARE(Control<QLabel>(*m_form, "Label_Location")->text(), location);
    QCOMPARE(m_dialogs->boxes, boxes);
}

void TestPathPickers::lameDialogProposesLastChoice() {
    m_dialogs->openFileAnswers << QString::fromUtf8(kNames.upperChosen)
                               << QString::fromUtf8(kNames.otherChosen) << QString() << QString();
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(Control<QPushButton>(*m_form, "Button_BrowseLAME"), Qt::LeftButton);

    QCOMPARE(m_dialogs->fileRequests.size(), 4);
    QCOMPARE(m_dialogs->fileRequests[0].proposedName, QString::fromUtf8(kNames.encoder));
    QCOMPARE(m_dialogs->fileRequests[1].proposedName, QString::fromUtf8(kNames.upperShown));
    // A rejected choice is still where the user was; a cancel changes nothing.
    QCOMPARE(m_dialogs->fileRequests[2].proposedName, QString::fromUtf8(kNames.otherShown));
    QCOMPARE(m_dialogs->fileRequests[3].proposedName, QString::fromUtf8(kNames.otherShown));
    QCOMPARE(Control<QLabel>(*m_form, "Label_Location")->text(), QString::fromUtf8(kNames.upperShown));
}

void TestPathPickers::encoderFoundOnThePath_data() {
    QTest::addColumn<QString>("saved");    // in SETTINGS.INI; empty: no key
    QTest::addColumn<bool>("lameOnPath");  // an executable lame on the PATH
    QTest::addColumn<QString>("expected"); // "found": the one on the PATH
    QTest::newRow("found on the PATH") << QString() << true << "found";
    QTest::newRow("a saved location stays") << kNames.savedEncoder << true << kNames.savedEncoder;
    QTest::newRow("none on the PATH") << QString() << false << QString();
}

// A first start with the encoder installed: its location is shown at once,
// and only "Save Settings" writes it.
void TestPathPickers::encoderFoundOnThePath() {
    QFETCH(QString, saved);
    QFETCH(bool, lameOnPath);
    QFETCH(QString, expected);
    DestroyForm();
    QVERIFY(CreateForm());
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(other));
    const QString encoderName = QString::fromUtf8(kNames.encoder);
#ifdef _WIN32
    // Windows runs any file named so: a folder of that name is no encoder.
    QVERIFY(QDir().mkpath(other + u'/' + encoderName));
#else
    // A file that is not executable is no encoder.
    QVERIFY(WriteText(other + u'/' + encoderName, "not a program"));
#endif
    const QString lame = bin + u'/' + encoderName;
    if (lameOnPath) {
        QVERIFY(WriteText(lame, "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(lame, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    if (!saved.isEmpty())
        QVERIFY(
            WriteText(SettingsPath(), "[Primary Settings]\nLocation of LAME.EXE=" + saved.toUtf8() + "\n"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", (other + QDir::listSeparator() + bin).toUtf8());
    const bool shown = ShowForm();
    qputenv("PATH", path);
    QVERIFY(shown);

    QCOMPARE(Control<QLabel>(*m_form, "Label_Location")->text(),
             expected == QLatin1String("found") ? lame : expected);
    QCOMPARE(QFile::exists(SettingsPath()), !saved.isEmpty());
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
    QTest::newRow("an encoder shown") << kNames.savedEncoder << kNames.savedFolder;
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

    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("MP3 Out")));
    QFile file(TempPath(QStringLiteral("a file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    auto* button = m_form->findChild<QPushButton*>(buttonName);
    auto* label = m_form->findChild<QLabel*>(labelName);
    QVERIFY(button && label);
    label->setText(QStringLiteral("/previous"));
    const QString path = chosen.isEmpty() ? QString() : TempPath(chosen);
    const bool existed = !chosen.isEmpty() && QFileInfo(path).isDir();
    m_dialogs->folderAnswers << path;
    m_dialogs->questionAnswers << confirm;

    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(m_dialogs->folderRequests, QStringList{QDir::currentPath()});
    QCOMPARE(label->text(), shown ? Shown(path) : QStringLiteral("/previous"));
    QList<Box> expected;
    if (asked)
        expected << Box{Kind::Question,
                        QStringLiteral("The folder \"%1\" does not exist. Create it?").arg(path)};
    if (failsToCreate)
        expected << Box{Kind::Error, QStringLiteral("The folder \"%1\" could not be created!").arg(path)};
    QCOMPARE(m_dialogs->boxes, expected);
    if (!chosen.isEmpty())
        QCOMPARE(QFileInfo(path).isDir(), existed || shown);
}

void TestPathPickers::usage_data() {
    QTest::addColumn<QString>("location"); // "<dir>" stands for the test's folder
    QTest::addColumn<bool>("usageExists");
    QTest::addColumn<Encoder>("encoder");
    QTest::addColumn<QString>("opened"); // empty: nothing opened
    QTest::addColumn<QString>("error");  // the start of the one error box; empty: none
    // "<usage.txt>": the one in the test's folder, named in the system's form
    const QString lame = QStringLiteral("<dir>/") + QString::fromUtf8(kNames.encoder);
#ifdef _WIN32
    const QString other = QStringLiteral("<dir>/encoder.exe");
#else
    const QString other = QStringLiteral("<dir>/encoder");
#endif
    QTest::newRow("no location") << "" << true << Encoder::None << "" << kNoLocation;
    QTest::newRow("usage.txt beside the encoder") << lame << true << Encoder::None << "<dir>/usage.txt"
                                                  << "";
    // Without usage.txt the encoder is asked for its help; see usageShowsEncoderHelp.
    QTest::newRow("encoder missing as well")
        << lame << false << Encoder::None << ""
        << QStringLiteral("\"%1 --longhelp\" could not be started: ").arg(lame);
    QTest::newRow("encoder without help")
        << lame << false << Encoder::Silent << ""
        << QStringLiteral("\"%1 --longhelp\" printed no help text.").arg(lame);
    // Only the encoder is run: another program named here is not started.
    QTest::newRow("not the encoder") << other << false << Encoder::Tracing << ""
                                     << "The file \"<usage.txt>\" does not exist!";
}

void TestPathPickers::usage() {
    QFETCH(QString, location);
    QFETCH(bool, usageExists);
    QFETCH(Encoder, encoder);
    QFETCH(QString, opened);
    QFETCH(QString, error);
    const auto resolve = [this](QString text) {
        text.replace(QStringLiteral("<usage.txt>"),
                     QDir::toNativeSeparators(TempPath(QStringLiteral("usage.txt"))));
        return text.replace(QStringLiteral("<dir>"), m_dir->path());
    };

    if (usageExists) {
        QFile usage(TempPath(QStringLiteral("usage.txt")));
        QVERIFY(usage.open(QIODevice::WriteOnly));
    }
    QVERIFY(PlaceEncoder(encoder, resolve(location)));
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
        QVERIFY2(m_dialogs->boxes[0].text.startsWith(resolve(error)), qPrintable(m_dialogs->boxes[0].text));
    }
    QVERIFY(!QFile::exists(resolve(location) + QStringLiteral(".ran")));
    QVERIFY(!m_form->findChild<QWidget*>(QStringLiteral("UsageWindow")));
}

// Debian's lame has no usage.txt beside it: its own help is shown instead.
void TestPathPickers::usageShowsEncoderHelp() {
#ifdef _WIN32
    // The real lame.exe, built without a usage.txt beside it.
    const QString lame = qEnvironmentVariable("VELLOMAR_WINDOWS_LAME");
    if (!QFileInfo(lame).isExecutable())
        QSKIP("needs the lame.exe named by VELLOMAR_WINDOWS_LAME");
#else
    const QString lame = QStringLiteral("/usr/bin/lame");
    if (!QFileInfo(lame).isExecutable())
        QSKIP("needs Debian's lame at /usr/bin/lame");
#endif
    if (QFile::exists(QFileInfo(lame).absolutePath() + QStringLiteral("/usage.txt")))
        QSKIP("a usage.txt beside the encoder would be opened instead");
    Control<QLabel>(*m_form, "Label_Location")->setText(lame);

    for (int press = 0; press < 2; ++press) {
        QTest::mouseClick(Control<QPushButton>(*m_form, "Button_Usage"), Qt::LeftButton);
        QCOMPARE(m_dialogs->boxes, QList<Box>{});
        QCOMPARE(m_dialogs->openedUrls, QList<QUrl>{});
        // A second press shows the same window again, not another one.
        const auto windows = m_form->findChildren<vellomar::TextWindow*>(QStringLiteral("UsageWindow"));
        QCOMPARE(windows.size(), 1);
        vellomar::TextWindow* window = windows.first();
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowTitle(), QString::fromUtf8(kNames.encoder));
        // lame names itself by the path it was started with.
        QVERIFY2(window->Text().contains(QStringLiteral("usage: %1 [options] <infile> [outfile]").arg(lame)),
                 qPrintable(window->Text().left(300)));
        // --longhelp, not the short help: the long one lists the ID3 options.
        QVERIFY(window->Text().contains(QStringLiteral("--tt <title>")));
        auto* view = window->findChild<QPlainTextEdit*>();
        QVERIFY(view && view->isReadOnly());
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
