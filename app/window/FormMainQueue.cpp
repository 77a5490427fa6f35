// Queue editing: adding, removing and moving entries.
#include "AppMessages.h"
#include "DialogMemory.h"
#include "FolderIntake.h"
#include "QueueOrder.h"
#include "QueueableFile.h"
#include "TFormMain.h"
#include "Utf8Text.h"
#include "ui_TFormMain.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QStandardPaths>

namespace vellomar {

namespace {

int SelectedCount(const QListWidget& list) {
    return int(list.selectionModel()->selectedIndexes().size());
}

// Takes out the neighbour `other` of the current row and puts it back at that
// row, so the two change places. Taking out drops an entry's selection, so it
// is given back; the current entry keeps its own and stays current as rows shift.
void Exchange(QListWidget& list, int current, int other) {
    QListWidgetItem* item = list.item(other);
    const bool selected = item->isSelected();
    list.takeItem(other);
    list.insertItem(current, item);
    item->setSelected(selected);
}

void MakeCurrent(QListWidget& list, int row) {
    // Only the focus moves: in this list a selection is toggled by the user alone.
    list.setCurrentRow(row, QItemSelectionModel::NoUpdate);
    if (QListWidgetItem* item = list.item(row))
        list.scrollToItem(item);
}

} // namespace

// "Input Directory WAV" where one is chosen; else where the dialog was
// left last time, if that folder is still there; else the user's music
// folder, else the home folder (never the working folder, which is "/" for
// a program started from a menu).
QString TFormMain::DialogStartFolder(const std::string& remembered) const {
    const QString wavDir = m_ui->Label_WAVDir->text();
    if (!wavDir.trimmed().isEmpty())
        return wavDir;
    if (const QString folder = QStringFromUtf8(remembered); !folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QFileInfo(music).isDir())
        return music;
    return QDir::homePath();
}

// Beside the settings file the window saves to; nowhere when it has none.
std::filesystem::path TFormMain::DialogMemoryPath() const {
    if (m_settingsSavePath.isEmpty())
        return {};
    return QFileInfo(QFileInfo(m_settingsSavePath).dir().filePath(QString::fromLatin1(kDialogMemoryFileName)))
        .filesystemFilePath();
}

void TFormMain::Button_AddWAVClick() {
    DialogMemory memory = LoadDialogMemory(DialogMemoryPath());
    // The filter shown last time if it is still one of ours, else every kind of recording.
    const QString filters = AddFilesFilter();
    QString filter = QStringFromUtf8(memory.AddFilesFilter);
    if (filter.isEmpty() || !filters.split(QStringLiteral(";;")).contains(filter))
        filter = AllSourcesFilter();
    const QStringList chosen = m_dialogs->OpenFiles(QTr("Add WAV file(s)"),
                                                    DialogStartFolder(memory.AddFilesFolder), filters,
                                                    QStringLiteral("wav"), filter);
    if (chosen.isEmpty())
        return;
    AddToQueue(*m_ui->ListBox_WAVFiles, chosen);
    memory.AddFilesFolder = Utf8FromQString(QFileInfo(chosen.first()).absolutePath());
    memory.AddFilesFilter = Utf8FromQString(filter);
    // Only a convenience: a folder that cannot be written remembers nothing.
    SaveDialogMemory(DialogMemoryPath(), memory);
}

void TFormMain::AddFolderClick() {
    // The shortcut works anywhere in the window; a run owns the queue.
    if (Running())
        return;
    DialogMemory memory = LoadDialogMemory(DialogMemoryPath());
    const QString folder = m_dialogs->PickFolder(DialogStartFolder(memory.AddFolderParent));
    if (folder.isEmpty())
        return;
    m_folderIntake->Add({folder});
    // The next folder is most often a neighbour of this one.
    memory.AddFolderParent = Utf8FromQString(QFileInfo(QDir::cleanPath(folder)).absolutePath());
    SaveDialogMemory(DialogMemoryPath(), memory);
}

bool TFormMain::AddingFolders() const {
    return m_folderIntake->Busy();
}

void TFormMain::SetUpFolderIntake() {
    m_folderIntake = new FolderIntake(
        *m_ui->ListBox_WAVFiles, [this] { return !Running(); },
        [this](const QStringList& unreadable) { m_dialogs->ErrorBox(FoldersNotReadError(unreadable)); }, this,
        [this](int count) { m_dialogs->InformationBox(AlreadyQueuedNotice(count)); });
    // The WAV queue's context menu; the shortcut works anywhere in the window
    // and is shown beside the entry.
    m_addFolderAction = new QAction(QTr("Add folder\u2026"), m_ui->ListBox_WAVFiles);
    m_addFolderAction->setObjectName(QStringLiteral("Action_AddFolder"));
    m_addFolderAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    m_addFolderAction->setShortcutContext(Qt::WindowShortcut);
    m_addFolderAction->setShortcutVisibleInContextMenu(true);
    connect(m_addFolderAction, &QAction::triggered, this, &TFormMain::AddFolderClick);
    m_ui->ListBox_WAVFiles->addAction(m_addFolderAction);
    m_ui->ListBox_WAVFiles->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TFormMain::AddCommandLineFiles(const QStringList& names) {
    QStringList sources;
    QStringList folders;
    QStringList refused;
    for (const QString& name : names) {
        const QFileInfo file(name);
        if (IsQueueableFile(file))
            sources.append(QDir::cleanPath(file.absoluteFilePath()));
        else if (file.isDir())
            folders.append(file.absoluteFilePath());
        else
            refused.append(name);
    }
    AddToQueue(*m_ui->ListBox_WAVFiles, sources);
    m_folderIntake->Add(folders);
    if (!refused.isEmpty())
        m_dialogs->ErrorBox(NotAddedError(refused));
}

// Every selected entry goes, and only those: the current entry without a
// selection stays.
void TFormMain::Button_RemoveWAVClick() {
    QListWidget& list = *m_ui->ListBox_WAVFiles;
    for (int row = list.count() - 1; row >= 0; --row)
        if (list.item(row)->isSelected())
            delete list.takeItem(row);
}

void TFormMain::SpinButtonUpClick() {
    QListWidget& list = *m_ui->ListBox_WAVFiles;
    if (SelectedCount(list) > 1) {
        m_dialogs->ErrorBox(QTr(kOneItemOnlyError));
        return;
    }
    const int i = list.currentRow();
    if (i <= 0)
        return;
    Exchange(list, i, i - 1);
    MakeCurrent(list, i - 1);
}

void TFormMain::SpinButtonDownClick() {
    QListWidget& list = *m_ui->ListBox_WAVFiles;
    if (SelectedCount(list) > 1) {
        m_dialogs->ErrorBox(QTr(kOneItemOnlyError));
        return;
    }
    const int i = list.currentRow();
    if (i < 0) {
        MakeCurrent(list, 0);
        return;
    }
    if (i >= list.count() - 1)
        return;
    Exchange(list, i, i + 1);
    MakeCurrent(list, i + 1);
}

} // namespace vellomar
