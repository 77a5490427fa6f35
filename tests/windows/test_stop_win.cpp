// A run stopped while the real lame.exe writes, under Windows' own process
// rules (Wine): the Stop button in the window, and Vellomar.exe --encode
// ended from outside (the console's Ctrl+C or close ends a console program
// at once, as TerminateProcess does). Either way lame.exe ends with it, the
// job object taking it down; what counts is the disk afterwards: every file
// with an MP3 name decodes whole, and no WAV is gone but one whose MP3 is.
//
// The encoder is caught mid-file without racing it: once its MP3 has begun,
// the test suspends lame.exe, which then can neither finish nor go on, and
// only then stops the run.

#include "FormControls.h"
#include "Mp3Proof.h"
#include "OutputTemporaries.h"
#include "QtTestMain.h"
#include "RecordingLength.h"
#include "ShownFormTest.h"
#include "WavWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <map>

#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

using vellomar::TFormMain;

namespace {

// A recording lame.exe takes a while over even on a fast machine.
constexpr double kLongSeconds = 120.0;
// A process whose job was ended is gone a moment later.
constexpr DWORD kEndingMilliseconds = 60000;
// 300 s: Wine on a loaded machine starts slowly; a run here takes seconds.
constexpr DWORD kRunMilliseconds = 300000;

// The first live process named `name` whose parent is `parent`; 0: none.
DWORD ChildNamed(DWORD parent, const wchar_t* name) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    DWORD found = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, name) == 0)
            found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

// Holds every thread of the process; true when at least one was held.
bool Suspend(DWORD process) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    int held = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != process)
            continue;
        if (const HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
            held += SuspendThread(thread) != DWORD(-1) ? 1 : 0;
            CloseHandle(thread);
        }
    }
    CloseHandle(snapshot);
    return held > 0;
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

std::string Utf8Of(const QString& path) {
    return Native(path).toStdString();
}

// The encoder of the file whose MP3 is `mp3`, once it has begun writing it:
// found among `parent`'s children, suspended and opened to be waited for.
// Null until then.
HANDLE CatchEncoderMidFile(DWORD parent, const QString& mp3) {
    if (vellomar::testing::TemporarySize(Utf8Of(mp3)) == 0)
        return nullptr;
    const DWORD lame = ChildNamed(parent, L"lame.exe");
    if (lame == 0)
        return nullptr;
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, lame);
    if (process == nullptr)
        return nullptr;
    if (!Suspend(lame)) {
        CloseHandle(process);
        return nullptr;
    }
    return process;
}

// Whether the caught encoder has ended (at once, or a moment later, as a
// process ended through its job does); one left running is ended here, so
// that nothing outlives the test.
bool Ended(HANDLE encoder) {
    const bool ended = WaitForSingleObject(encoder, kEndingMilliseconds) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(encoder, 1);
    CloseHandle(encoder);
    return ended;
}

} // namespace

class TestStopWin : public vellomar::testing::ShownFormTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stopInTheWindowEndsLameAndLeavesNoCutMp3();
    void endedTerminalRunEndsLameAndLeavesNoCutMp3();

private:
    // a.wav (a second), b.wav (long), c.wav (a second) in `folder`, each
    // also copied to m_references so that its length is known once it is gone.
    QStringList WriteWavs(const QString& folder);
    // The files of `folder` with an MP3 name, each as it decodes against its recording.
    void VerifyEveryMp3Whole(const QString& folder);
    // a.mp3 whole and a.wav gone, b.wav and c.wav as they were, no b.mp3 or c.mp3.
    void VerifyTheDisk(const QString& folder, const QStringList& wavs);

    QString m_lame;
    std::unique_ptr<QTemporaryDir> m_references;
    std::map<QString, qint64> m_sizes;
};

void TestStopWin::init() {
    m_lame = qEnvironmentVariable("VELLOMAR_WINDOWS_LAME");
    QVERIFY2(QFileInfo(m_lame).isFile(), "VELLOMAR_WINDOWS_LAME names the cross-built lame.exe");
    m_references = std::make_unique<QTemporaryDir>();
    QVERIFY(m_references->isValid());
    QVERIFY(CreateForm());
}

void TestStopWin::cleanup() {
    DestroyForm();
    m_references.reset();
    m_sizes.clear();
}

QStringList TestStopWin::WriteWavs(const QString& folder) {
    QStringList wavs;
    for (const auto& [name, seconds] : {std::pair{"a", 1.0}, std::pair{"b", kLongSeconds}, std::pair{"c", 1.0}}) {
        const QString wav = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".wav"));
        if (!vellomar::testing::WriteToneWav(Utf8Of(wav), seconds))
            return {};
        const QString reference = m_references->filePath(QFileInfo(wav).fileName());
        if (!QFile::copy(wav, reference))
            return {};
        m_sizes[QFileInfo(wav).fileName()] = QFileInfo(wav).size();
        wavs << Native(wav);
    }
    return wavs;
}

void TestStopWin::VerifyEveryMp3Whole(const QString& folder) {
    const QStringList mp3s = QDir(folder).entryList({QStringLiteral("*.mp3")}, QDir::Files | QDir::Hidden);
    for (const QString& name : mp3s) {
        const QString reference = m_references->filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".wav"));
        QVERIFY2(QFile::exists(reference), qPrintable(name + QStringLiteral(": an MP3 of no recording here")));
        const vellomar::Mp3Proof proof = vellomar::ProveMp3(Utf8Of(QDir(folder).filePath(name)),
                                                            vellomar::LengthOfRecording(Utf8Of(reference)));
        QVERIFY2(proof.Whole, qPrintable(name + QStringLiteral(" does not decode whole: ") +
                                         QString::fromStdString(proof.Reason)));
    }
}

void TestStopWin::VerifyTheDisk(const QString& folder, const QStringList& wavs) {
    VerifyEveryMp3Whole(folder);
    if (QTest::currentTestFailed())
        return;
    const QDir dir(folder);
    QVERIFY2(dir.exists(QStringLiteral("a.mp3")), "the file encoded before the stop is there");
    QVERIFY2(!QFile::exists(wavs[0]), "a WAV whose MP3 is whole goes, Delete WAV File being on");
    for (const QString& wav : wavs.mid(1)) {
        const QString name = QFileInfo(wav).fileName();
        QVERIFY2(QFileInfo(wav).isFile(), qPrintable(name + QStringLiteral(" must not be deleted")));
        QCOMPARE(QFileInfo(wav).size(), m_sizes[name]);
    }
    QVERIFY2(!dir.exists(QStringLiteral("b.mp3")), "the stopped file has no MP3");
    QVERIFY2(!dir.exists(QStringLiteral("c.mp3")), "the file after the stop was never encoded");
}

// The user clicks Stop while lame.exe writes the long file's MP3.
void TestStopWin::stopInTheWindowEndsLameAndLeavesNoCutMp3() {
    TFormMain& form = ShownForm();
    const QString folder = m_dir->filePath(QStringLiteral("music"));
    QVERIFY(QDir().mkpath(folder));
    const QStringList wavs = WriteWavs(folder);
    QVERIFY(!wavs.isEmpty());
    Control<QLabel>(form, "Label_Location")->setText(Native(m_lame));
    Control<QCheckBox>(form, "CheckBox_DeleteWAVFile")->setChecked(true);
    QListWidget* queue = Control<QListWidget>(form, "ListBox_WAVFiles");
    queue->clear();
    queue->addItems(wavs);

    const QString stoppedMp3 = QDir(folder).filePath(QStringLiteral("b.mp3"));
    HANDLE lame = nullptr;
    QTimer user;
    connect(&user, &QTimer::timeout, [&] {
        if (lame != nullptr || !form.Running())
            return;
        lame = CatchEncoderMidFile(GetCurrentProcessId(), stoppedMp3);
        if (lame != nullptr)
            QTest::mouseClick(Control<QPushButton>(form, "Button_LAMEem"), Qt::LeftButton);
    });
    user.start(5);
    QTest::mouseClick(Control<QPushButton>(form, "Button_LAMEem"), Qt::LeftButton);
    user.stop();

    QVERIFY2(lame != nullptr, "lame.exe was caught writing the long file");
    QVERIFY2(Ended(lame), "lame.exe ends with the Stop");
    QVERIFY(!form.Running());
    VerifyTheDisk(folder, wavs);
    QVERIFY2(vellomar::testing::TemporariesOf(Utf8Of(stoppedMp3)).empty(), "the stopped file's part is removed");
}

// Vellomar.exe --encode, its program folder on drive C: with a SETTINGS.INI
// naming lame.exe beside it, ended while lame.exe writes the long file.
void TestStopWin::endedTerminalRunEndsLameAndLeavesNoCutMp3() {
    const QString program = qEnvironmentVariable("VELLOMAR_WINDOWS_PROGRAM");
    QVERIFY2(QFileInfo(QDir(program).filePath(QStringLiteral("Vellomar.exe"))).isFile(),
             "VELLOMAR_WINDOWS_PROGRAM names the folder of Vellomar.exe");
    const QString app = m_dir->filePath(QStringLiteral("Vellomar"));
    QVERIFY(QDir().mkpath(app));
    QVERIFY(QFile::copy(QDir(program).filePath(QStringLiteral("Vellomar.exe")),
                        QDir(app).filePath(QStringLiteral("Vellomar.exe"))));
    QVERIFY(QFile::copy(m_lame, QDir(app).filePath(QStringLiteral("lame.exe"))));
    {
        QFile ini(QDir(app).filePath(QStringLiteral("SETTINGS.INI")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Primary Settings]\r\nLocation of LAME.EXE=" +
                  Native(QDir(app).filePath(QStringLiteral("lame.exe"))).toUtf8() +
                  "\r\n[Secondary Settings]\r\nDelete WAV File=1\r\n");
    }
    const QString folder = m_dir->filePath(QStringLiteral("music"));
    QVERIFY(QDir().mkpath(folder));
    const QStringList wavs = WriteWavs(folder);
    QVERIFY(!wavs.isEmpty());

    const std::wstring exe = Native(QDir(app).filePath(QStringLiteral("Vellomar.exe"))).toStdWString();
    std::wstring line = L"\"" + exe + L"\" --encode";
    for (const QString& wav : wavs)
        line += L" \"" + wav.toStdWString() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    QVERIFY(CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                           &startup, &info));
    CloseHandle(info.hThread);

    // Until lame.exe writes b.mp3, or Vellomar.exe ends without it having done so.
    const QString stoppedMp3 = QDir(folder).filePath(QStringLiteral("b.mp3"));
    HANDLE lame = nullptr;
    const bool caught = QTest::qWaitFor(
        [&] {
            lame = CatchEncoderMidFile(info.dwProcessId, stoppedMp3);
            return lame != nullptr || WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0;
        },
        kRunMilliseconds);
    TerminateProcess(info.hProcess, 1);
    WaitForSingleObject(info.hProcess, kEndingMilliseconds);
    CloseHandle(info.hProcess);

    QVERIFY2(caught && lame != nullptr, "lame.exe was caught writing the long file");
    QVERIFY2(Ended(lame), "lame.exe ends with the program");
    VerifyTheDisk(folder, wavs);
}

VELLOMAR_QTEST_MAIN(TestStopWin)
#include "test_stop_win.moc"
