// Where the queue's two dialogs open and which filter the file dialog shows:
// where each was left last time (across starts), else the music folder, else
// the home folder; every recording the queue takes until another filter is
// picked.

#include "EnvironmentOverride.h"
#include "FakeUserDialogs.h"
#include "FormControls.h"
#include "QtTestMain.h"
#include "TFormMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using vellomar::TFormMain;
using vellomar::testing::EnvironmentOverride;
using vellomar::testing::FakeUserDialogs;

namespace {

// Both filter texts must match the window's own letter for letter: the tests compare them with the
// whole filter list, joined by ";;", and with the filter selected at opening.
const QString kWavFilter = QStringLiteral("WAV Files (*.wav)");
const QString kAudioFilter = QStringLiteral("Audio files (*.wav *.flac *.aif *.aiff *.ogg *.oga *.opus)");

// Opening for writing is enough to create an empty file. The folder must exist already, or this
// returns false.
bool Touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

// Every test gets an empty home and an empty settings folder from init(). Calling Start() twice
// within one test plays a restart: the window is replaced while both folders stay, so what the
// second window knows of the first must have come from disk.
class TestQueueDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartOpensInTheMusicFolderElseHome();
    void fileDialogRemembersItsFolderAndFilterAcrossAStart();
    void folderDialogRemembersWhereItWasAcrossAStart();
    void aRememberedFolderThatIsGoneIsNotUsed();
    void inputDirectoryWavStillComesFirst();
    void cancelledDialogsRememberNothing();

private:
    // A window on the test's settings folder, as a new start of the program.
    TFormMain& Start();
    QString Home(const char* below = "") const { return m_home->filePath(QString::fromLatin1(below)); }
    void AddFiles(TFormMain& form, const QStringList& answer, const QString& filterAnswer = QString());

    // Declaration order matters: members are destroyed in reverse, so the window goes before the
    // dialogs it holds a plain pointer to, and the overrides before the folders they name.
    // cleanup() keeps the same order.
    std::unique_ptr<QTemporaryDir> m_settings;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<EnvironmentOverride> m_homeOverride;
    std::unique_ptr<EnvironmentOverride> m_configOverride;
    std::unique_ptr<FakeUserDialogs> m_dialogs;
    std::unique_ptr<TFormMain> m_form;
};

void TestQueueDialogs::init() {
    m_settings = std::make_unique<QTemporaryDir>();
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_settings->isValid() && m_home->isValid());
    m_homeOverride = std::make_unique<EnvironmentOverride>("HOME", m_home->path());
    // No user-dirs.dirs: the music folder is ~/Music.
    m_configOverride = std::make_unique<EnvironmentOverride>("XDG_CONFIG_HOME", Home(".config"));
    m_dialogs = std::make_unique<FakeUserDialogs>();
}

void TestQueueDialogs::cleanup() {
    m_form.reset();
    m_dialogs.reset();
    m_configOverride.reset();
    m_homeOverride.reset();
    m_home.reset();
    m_settings.reset();
}

// A second call destroys the previous window, so a reference from an earlier Start() dangles
// afterwards. The tests that restart keep the first reference in a block of its own for that
// reason.
TFormMain& TestQueueDialogs::Start() {
    m_form = std::make_unique<TFormMain>(m_dialogs.get());
    m_form->SetSettingsFilePath(m_settings->filePath(QStringLiteral("SETTINGS.INI")));
    m_form->show();
    TFormMain* form = m_form.get();
    // QVERIFY holds a bare return and can't be used in a function that returns a value. qVerify()
    // records the failure, but Start() still goes on and returns the window.
    QTest::qVerify(QTest::qWaitFor([form] { return form->Activated(); }, 5000), "Activated()", "", __FILE__,
                   __LINE__);
    // Index 0 in a test is thus the first request since the latest start.
    m_dialogs->fileRequests.clear();
    m_dialogs->folderRequests.clear();
    return *m_form;
}

// An empty answer stands for a cancelled dialog. Answers go in before the click, because
// mouseClick() delivers it at once and the dialog is asked before it returns.
void TestQueueDialogs::AddFiles(TFormMain& form, const QStringList& answer, const QString& filterAnswer) {
    m_dialogs->openFilesAnswers.append(answer);
    if (!filterAnswer.isEmpty())
        m_dialogs->openFilesFilterAnswers.append(filterAnswer);
    QTest::mouseClick(Control<QPushButton>(form, "Button_AddWAV"), Qt::LeftButton);
}

void TestQueueDialogs::firstStartOpensInTheMusicFolderElseHome() {
#ifdef _WIN32
    QSKIP("the home and music folders move with HOME and XDG_CONFIG_HOME, which only Linux reads");
#endif
    TFormMain& form = Start();
    AddFiles(form, {});
    form.AddFolderClick();
    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    QCOMPARE(m_dialogs->fileRequests[0].startDir, m_home->path());
    QCOMPARE(m_dialogs->folderRequests, QStringList{m_home->path()});
    QCOMPARE(m_dialogs->fileRequests[0].filter, kWavFilter + QStringLiteral(";;") + kAudioFilter);
    QCOMPARE(m_dialogs->fileRequests[0].selectedFilter, kAudioFilter);

    // The window stays open while Music appears, so the start folder has to be worked out at each
    // opening, not once at the start.
    QVERIFY(QDir(m_home->path()).mkdir(QStringLiteral("Music")));
    AddFiles(form, {});
    form.AddFolderClick();
    QCOMPARE(m_dialogs->fileRequests[1].startDir, Home("Music"));
    QCOMPARE(m_dialogs->folderRequests[1], Home("Music"));
}

void TestQueueDialogs::fileDialogRemembersItsFolderAndFilterAcrossAStart() {
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("Music/Album")));
    QVERIFY(Touch(Home("Music/Album/a.wav")));
    {
        TFormMain& form = Start();
        AddFiles(form, {Home("Music/Album/a.wav")}, kWavFilter);
        QCOMPARE(Control<QListWidget>(form, "ListBox_WAVFiles")->count(), 1);
    }
    TFormMain& again = Start();
    AddFiles(again, {});
    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    // Music exists here too, so this would be Music if the folder had not been remembered.
    // Likewise the filter below would be kAudioFilter.
    QCOMPARE(m_dialogs->fileRequests[0].startDir, Home("Music/Album"));
    QCOMPARE(m_dialogs->fileRequests[0].selectedFilter, kWavFilter);
    // Kept beside the settings file, never in it: SETTINGS.INI is written by "Save Settings" alone.
    QVERIFY(QFile::exists(m_settings->filePath(QStringLiteral("DIALOGS.INI"))));
    QVERIFY(!QFile::exists(m_settings->filePath(QStringLiteral("SETTINGS.INI"))));

    // A filter that is not one of ours (an older version's) is not offered.
    QFile memory(m_settings->filePath(QStringLiteral("DIALOGS.INI")));
    // Truncating drops the remembered folder as well. The window is still open, so the next
    // request shows that the file is read again for each dialog: a copy kept in the window would
    // still give kWavFilter.
    QVERIFY(memory.open(QIODevice::WriteOnly | QIODevice::Truncate));
    memory.write("[Dialogs]\nAdd Files Filter=MP3 (*.mp3)\n");
    memory.close();
    AddFiles(again, {});
    QCOMPARE(m_dialogs->fileRequests[1].selectedFilter, kAudioFilter);
}

void TestQueueDialogs::folderDialogRemembersWhereItWasAcrossAStart() {
#ifdef _WIN32
    QSKIP("the home and music folders move with HOME and XDG_CONFIG_HOME, which only Linux reads");
#endif
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("Library/Artist/Album")));
    {
        TFormMain& form = Start();
        m_dialogs->folderAnswers << Home("Library/Artist/Album");
        form.AddFolderClick();
        // Adding a folder goes on after AddFolderClick() returns; the wait lets it end before
        // Start() replaces the window.
        QVERIFY(QTest::qWaitFor([&form] { return !form.AddingFolders(); }, 30000));
    }
    TFormMain& again = Start();
    again.AddFolderClick();
    // Where the chosen folder lies, so its neighbour is one click away.
    QCOMPARE(m_dialogs->folderRequests, QStringList{Home("Library/Artist")});
    // Each dialog has its own memory.
    AddFiles(again, {});
    // A memory shared by both dialogs would give Library/Artist here.
    QCOMPARE(m_dialogs->fileRequests[0].startDir, m_home->path());
}

void TestQueueDialogs::aRememberedFolderThatIsGoneIsNotUsed() {
#ifdef _WIN32
    QSKIP("the home and music folders move with HOME and XDG_CONFIG_HOME, which only Linux reads");
#endif
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("Stick/Album")));
    QVERIFY(Touch(Home("Stick/Album/a.flac")));
    {
        TFormMain& form = Start();
        AddFiles(form, {Home("Stick/Album/a.flac")});
    }
    // The folder disappears between the two starts, as when a drive is unplugged, while the memory
    // of it stays in the settings folder.
    QVERIFY(QDir(Home("Stick")).removeRecursively());
    TFormMain& again = Start();
    AddFiles(again, {});
    QCOMPARE(m_dialogs->fileRequests[0].startDir, m_home->path());
}

// "Input Directory WAV" is the folder the user chose for the dialog: it
// goes before what the dialog remembers.
void TestQueueDialogs::inputDirectoryWavStillComesFirst() {
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("Album")));
    QVERIFY(Touch(Home("Album/a.wav")));
    TFormMain& form = Start();
    // This gives the file dialog a remembered folder, Album, for the label to win over. It is also
    // request 0, so the one checked below is request 1.
    AddFiles(form, {Home("Album/a.wav")});
    // The path is expected back exactly as set, with its space, and the test never creates it.
    Control<QLabel>(form, "Label_WAVDir")->setText(QStringLiteral("/data/wav in"));
    AddFiles(form, {});
    form.AddFolderClick();
    QCOMPARE(m_dialogs->fileRequests[1].startDir, QStringLiteral("/data/wav in"));
    QCOMPARE(m_dialogs->folderRequests, QStringList{QStringLiteral("/data/wav in")});
}

void TestQueueDialogs::cancelledDialogsRememberNothing() {
    TFormMain& form = Start();
    // A filter is picked before cancelling, so this also covers a filter change that must not be
    // kept.
    AddFiles(form, {}, kWavFilter);
    form.AddFolderClick();
    // The settings folder starts empty, so a DIALOGS.INI of any content would mean that a
    // cancelled dialog had written something.
    QVERIFY(!QFile::exists(m_settings->filePath(QStringLiteral("DIALOGS.INI"))));
}

VELLOMAR_QTEST_MAIN(TestQueueDialogs)
#include "test_queue_dialogs.moc"
