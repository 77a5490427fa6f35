// Path pickers for the encoder and the two folders, and the help links.
#include "AppMessages.h"
#include "CommandLine.h"
#include "EncoderProcess.h"
#include "NameRules.h"
#include "TFormMain.h"
#include "TextWindow.h"
#include "Utf8Text.h"
#include "ui_TFormMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <string>

namespace vellomar {

namespace {

#ifdef _WIN32
const char* const kLameFilter = Translatable("Executables (*.exe)");
#else
// The encoder has no extension here; lame.exe is still found on a shared disk.
const char* const kLameFilter = Translatable("LAME (lame lame.exe);;All files (*)");
#endif

// Windows paths are shown and stored lower-cased (A to Z only). Elsewhere the
// file system tells case apart, so a lower-cased path would name another file.
QString ShownPath(const QString& chosen) {
#ifdef _WIN32
    return QStringFromUtf8(LowerCaseAscii(Utf8FromQString(chosen)));
#else
    return chosen;
#endif
}

} // namespace

void TFormMain::Button_BrowseLAMEClick() {
    if (m_lameDialogFileName.isEmpty())
        m_lameDialogFileName = QStringFromUtf8(kEncoderFileName);
    // In the folder of the encoder shown, where there is one.
    const QString location = m_ui->Label_Location->text();
    const QString startDir = location.isEmpty() ? QDir::currentPath() : QFileInfo(location).absolutePath();
    const QString chosen = m_dialogs->OpenFile(QString(), startDir, m_lameDialogFileName, QTr(kLameFilter));
    if (chosen.isEmpty())
        return;
    const QString path = ShownPath(chosen);
    // Also when rejected: the dialog reopens where the user just was.
    m_lameDialogFileName = path;
    if (IsEncoderLocation(Utf8FromQString(path)))
        m_ui->Label_Location->setText(path);
    else
        m_dialogs->ErrorBox(QTr(kNotTheEncoderError));
}

namespace {

// Asks for a folder; a typed folder that does not exist is created once the
// user agrees. Returns the folder to show, or an empty text when nothing may
// change (cancelled, declined, or the folder could not be made).
QString PickOrCreateFolder(IUserDialogs& dialogs) {
    const QString chosen = dialogs.PickFolder(QDir::currentPath());
    if (chosen.isEmpty())
        return QString();
    if (!QFileInfo(chosen).isDir()) {
        if (!dialogs.Question(CreateFolderQuestion(chosen)))
            return QString();
        if (!QDir().mkpath(chosen)) {
            dialogs.ErrorBox(FolderNotCreatedError(chosen));
            return QString();
        }
    }
    return ShownPath(chosen);
}

} // namespace

void TFormMain::Button_BrowseMP3DirClick() {
    const QString folder = PickOrCreateFolder(*m_dialogs);
    if (!folder.isEmpty())
        m_ui->Label_MP3Dir->setText(folder);
}

void TFormMain::Button_BrowseWAVDirClick() {
    const QString folder = PickOrCreateFolder(*m_dialogs);
    if (!folder.isEmpty())
        m_ui->Label_WAVDir->setText(folder);
}

namespace {

// Where the encoder came without usage.txt (Debian's lame does), its own
// help is the usage text: "<Location> --longhelp", shown in a window of ours.
void ShowEncoderHelp(QWidget& owner, IUserDialogs& dialogs, const QString& location) {
    std::string output;
    EncoderProcessOptions options;
    options.CaptureOutput = true;
    options.OnOutput = [&output](std::string_view chunk) { output.append(chunk); };
    // Painting goes on; clicks wait until the help is there.
    options.WhileWaiting = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    const EncoderOutcome outcome = RunEncoderProcess({Utf8FromQString(location), "--longhelp"}, options);
    const QString command = QStringLiteral("%1 --longhelp").arg(location);
    if (!outcome.Started) {
        dialogs.ErrorBox(HelpNotStartedError(command, QStringFromUtf8(outcome.StartError)));
        return;
    }
    if (output.find_first_not_of(" \t\r\n") == std::string::npos) {
        dialogs.ErrorBox(NoHelpTextError(command));
        return;
    }
    auto* window = owner.findChild<TextWindow*>(QStringLiteral("UsageWindow"));
    if (!window) {
        window = new TextWindow(&owner);
        window->setObjectName(QStringLiteral("UsageWindow"));
    }
    window->SetText(QFileInfo(location).fileName(), QStringFromUtf8(output));
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void TFormMain::Button_UsageClick() {
    const QString location = m_ui->Label_Location->text();
    if (location.isEmpty()) {
        m_dialogs->ErrorBox(QTr(kNoLocationForUsageError));
        return;
    }
    // The folder rule splits at the system's separator; a location picked in
    // Qt's dialog has "/" on Windows too.
    QString document = QStringFromUtf8(FolderOf(Utf8FromQString(QDir::toNativeSeparators(location)))) +
                       QStringLiteral("usage.txt");
    if (QFileInfo(document).isRelative())
        document = QDir::current().absoluteFilePath(document);
    if (!QFileInfo::exists(document)) {
        // Only the encoder is asked for its help, as only it is run to encode.
        if (IsEncoderLocation(Utf8FromQString(location)))
            ShowEncoderHelp(*this, *m_dialogs, location);
        else
            m_dialogs->ErrorBox(MissingFileError(document));
        return;
    }
    m_dialogs->OpenUrl(QUrl::fromLocalFile(document));
}

void TFormMain::Label_About2Click() {
    m_dialogs->OpenUrl(QUrl(m_ui->Label_About2->text(), QUrl::TolerantMode));
}

} // namespace vellomar
