/*
 * Puts the window's questions to the user through modal Qt boxes and dialogs and turns each answer
 * into a plain value: a bool, an index, a path or a list of paths. Each call builds its dialog,
 * blocks in a nested event loop until the user answers, then destroys it, so nothing carries over
 * to the next call but the parent widget. Two dialogs are built by free functions that stop short
 * of showing them, leaving exec() to the calling method. Picking a folder goes through a
 * QFileDialog subclass, since the stock one insists on an existing folder.
 */
#include "UserDialogs.h"

#include "AppMessages.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace vellomar {

namespace {

// Empty details add no details button, so the plain boxes share this path. The result of exec() is
// dropped because OK is the sole answer.
void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& details = {}) {
    QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.setDetailedText(details);
    box.exec();
}

} // namespace

void QtUserDialogs::ErrorBox(const QString& text) {
    ShowBox(m_parent, QMessageBox::Critical, text);
}

void QtUserDialogs::InformationBox(const QString& text) {
    ShowBox(m_parent, QMessageBox::Information, text);
}

void QtUserDialogs::WarningBoxWithDetails(const QString& text, const QString& details) {
    ShowBox(m_parent, QMessageBox::Warning, text, details);
}

void QtUserDialogs::PlainBox(const QString& text) {
    ShowBox(m_parent, QMessageBox::NoIcon, text);
}

// Esc picks No, the single button with a refusing role, so dismissing the question gives false.
bool QtUserDialogs::Question(const QString& text) {
    return QMessageBox::question(m_parent, QCoreApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

int QtUserDialogs::BoxWithChoices(bool warning, const QString& text, const QString& details,
                                  const QStringList& choices) {
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information,
                    QCoreApplication::applicationName(), text, QMessageBox::Ok, m_parent);
    box.setDetailedText(details);
    // Filled in the order of `choices`, so a button's position is its choice's index. OK is left
    // out on purpose: with two choices the second gives 1, while OK isn't found and gives -1.
    // Comparing pointers keeps choices with equal text apart.
    QList<const QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons.append(box.addButton(choice, QMessageBox::ActionRole));
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

// The caller owns the box although it also has a Qt parent, so it must be destroyed before that
// parent, which would otherwise delete it too.
std::unique_ptr<QMessageBox> MakeCommandBox(QWidget* parent, const QString& text, int number, int count) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QCoreApplication::applicationName(), text,
                                             QMessageBox::Ok | QMessageBox::Cancel, parent);
    box->setInformativeText(CommandNumberText(number, count));
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

bool QtUserDialogs::CommandBox(const QString& text, int number, int count) {
    const std::unique_ptr<QMessageBox> box = MakeCommandBox(m_parent, text, number, count);
    return box->exec() == QMessageBox::Ok;
}

std::unique_ptr<QFileDialog> MakeOpenFilesDialog(QWidget* parent, const QString& caption,
                                                 const QString& startDir, const QString& filter,
                                                 const QString& defaultSuffix,
                                                 const QString& selectedFilter) {
    // An object rather than getOpenFileNames(), which has no default suffix.
    auto dialog = std::make_unique<QFileDialog>(parent, caption, startDir, filter);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setDefaultSuffix(defaultSuffix);
    // With no filter named, the dialog stays on the first one in `filter`.
    if (!selectedFilter.isEmpty())
        dialog->selectNameFilter(selectedFilter);
    return dialog;
}

QStringList QtUserDialogs::OpenFiles(const QString& caption, const QString& startDir, const QString& filter,
                                     const QString& defaultSuffix, QString& selectedFilter) {
    const std::unique_ptr<QFileDialog> dialog =
        MakeOpenFilesDialog(m_parent, caption, startDir, filter, defaultSuffix, selectedFilter);
    // Cancelling returns before the assignment below, so the caller's `selectedFilter` keeps its
    // value.
    if (dialog->exec() != QDialog::Accepted)
        return {};
    selectedFilter = dialog->selectedNameFilter();
    return dialog->selectedFiles();
}

QString QtUserDialogs::OpenFile(const QString& caption, const QString& startDir, const QString& proposedName,
                                const QString& filter) {
    // Joins the two without checking that the file exists: "/music" and "a.wav" give
    // "/music/a.wav". An absolute proposedName replaces startDir altogether.
    const QString start = proposedName.isEmpty() ? startDir : QDir(startDir).filePath(proposedName);
    return QFileDialog::getOpenFileName(m_parent, caption, start, filter);
}

namespace {

// Qt's own folder dialog, letting the user type the name of a folder that
// does not exist yet (the caller asks before creating it). The stock dialog
// greys out its accept button and refuses such a name, so the button is
// re-enabled for any typed text and accept() takes a missing path as it is.
// Native dialogs cannot be adjusted like this, hence the widget-based one.
class TypedFolderDialog final : public QFileDialog {
public:
    TypedFolderDialog(QWidget* parent, const QString& startDir) : QFileDialog(parent, QString(), startDir) {
        // Must come before the findChild() calls: the edit and the button box exist only in the
        // widget-based dialog.
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly);
        // These are object names internal to Qt. If either lookup fails, the dialog still works
        // but keeps its stock handling of the button.
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (edit && buttons) {
            // Connected after the dialog's own update, so this one has the last word.
            connect(edit, &QLineEdit::textChanged, this, [buttons](const QString& text) {
                // For blank text the button stays as the dialog itself has just set it.
                if (text.trimmed().isEmpty())
                    return;
                for (QAbstractButton* button : buttons->buttons())
                    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                        button->setEnabled(true);
            });
        }
    }

    QString Chosen() const {
        if (!m_missingFolder.isEmpty())
            return m_missingFolder;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }

    void accept() override {
        const QStringList files = selectedFiles();
        // Only a single path that doesn't exist takes the short cut; anything else gets the stock
        // checks.
        if (files.size() == 1 && !files.first().isEmpty() && !QFileInfo::exists(files.first())) {
            m_missingFolder = files.first();
            // Skips QFileDialog::accept(), which would report the missing folder and keep the
            // dialog open.
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

private:
    // Set only when a missing path is accepted, and never cleared, so a dialog object serves one
    // pick.
    QString m_missingFolder;
};

} // namespace

// The returned folder may not exist yet; an empty string means cancelled.
QString QtUserDialogs::PickFolder(const QString& startDir) {
    TypedFolderDialog dialog(m_parent, startDir);
    return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : QString();
}

bool QtUserDialogs::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace vellomar
