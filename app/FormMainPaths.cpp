// Path pickers for the encoder and the two folders, and the help links.
#include "CommandLine.h"
#include "NameRules.h"
#include "TFormMain.h"
#include "ui_TFormMain.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace vellomar {

namespace {

#ifdef _WIN32
const char* const kLameFilter = "Executables (*.exe)";
#else
// The encoder has no extension here; lame.exe is still found on a shared disk.
const char* const kLameFilter = "LAME (lame lame.exe);;All files (*)";
#endif

// Windows paths are shown and stored lower-cased (A to Z only). Elsewhere the
// file system tells case apart, so a lower-cased path would name another file.
QString ShownPath(const QString& chosen) {
#ifdef _WIN32
    return QString::fromStdString(LowerCaseAscii(chosen.toStdString()));
#else
    return chosen;
#endif
}

} // namespace

void TFormMain::Button_BrowseLAMEClick() {
    if (m_lameDialogFileName.isEmpty())
        m_lameDialogFileName = QString::fromUtf8(kEncoderFileName.data(), qsizetype(kEncoderFileName.size()));
    const QString chosen = m_dialogs->OpenFile(QString(), QDir::currentPath(), m_lameDialogFileName,
                                               QString::fromUtf8(kLameFilter));
    if (chosen.isEmpty())
        return;
    const QString path = ShownPath(chosen);
    // Also when rejected: the dialog reopens where the user just was.
    m_lameDialogFileName = path;
    if (IsEncoderLocation(path.toStdString()))
        m_ui->Label_Location->setText(path);
    else
        m_dialogs->ErrorBox(QStringLiteral("You have to select the file \"LAME.EXE\"!"));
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
        if (!dialogs.Question(QStringLiteral("The folder \"%1\" does not exist. Create it?").arg(chosen)))
            return QString();
        if (!QDir().mkpath(chosen)) {
            dialogs.ErrorBox(QStringLiteral("The folder \"%1\" could not be created!").arg(chosen));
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

void TFormMain::Button_UsageClick() {
    const QString location = m_ui->Label_Location->text();
    if (location.isEmpty()) {
        m_dialogs->ErrorBox(QStringLiteral("You must set the location of LAME.EXE!"));
        return;
    }
    QString document = QString::fromStdString(FolderOf(location.toStdString())) + QStringLiteral("usage.txt");
    if (QFileInfo(document).isRelative())
        document = QDir::current().absoluteFilePath(document);
    // Opening a missing file would fail without a word; not every encoder
    // package puts usage.txt beside the program (Debian's does not).
    if (!QFileInfo::exists(document)) {
        m_dialogs->ErrorBox(QStringLiteral("The file \"%1\" does not exist!").arg(document));
        return;
    }
    m_dialogs->OpenUrl(QUrl::fromLocalFile(document));
}

void TFormMain::Label_About2Click() {
    m_dialogs->OpenUrl(QUrl(m_ui->Label_About2->text(), QUrl::TolerantMode));
}

} // namespace vellomar
