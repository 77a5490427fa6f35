/*
 * Puts the program's messages and questions on screen as modal boxes and file choosers, with
 * m_parent as the parent of each one. The three message kinds share ShowBox and differ in their
 * icon alone, and a call that opens a box or chooser returns after the user has closed it.
 */
#include "UserDialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace vellomar {

namespace {

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void QtUserDialogs::ErrorBox(const QString& text) {
    ShowBox(m_parent, QMessageBox::Critical, text);
}

void QtUserDialogs::InformationBox(const QString& text) {
    ShowBox(m_parent, QMessageBox::Information, text);
}

void QtUserDialogs::PlainBox(const QString& text) {
    ShowBox(m_parent, QMessageBox::NoIcon, text);
}

bool QtUserDialogs::Question(const QString& text) {
    // Yes is the one result that counts as agreement; a box dismissed in another way gives false.
    return QMessageBox::question(m_parent, QCoreApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QStringList QtUserDialogs::OpenFiles(const QString& caption, const QString& startDir, const QString& filter) {
    return QFileDialog::getOpenFileNames(m_parent, caption, startDir, filter);
}

QString QtUserDialogs::OpenFile(const QString& caption, const QString& startDir, const QString& proposedName,
                                const QString& filter) {
    // A proposed name preselects a file in the start folder: "/music" and "a.wav" open at
    // "/music/a.wav". A cancelled dialog gives a null string.
    const QString start = proposedName.isEmpty() ? startDir : QDir(startDir).filePath(proposedName);
    return QFileDialog::getOpenFileName(m_parent, caption, start, filter);
}

QString QtUserDialogs::PickFolder(const QString& startDir) {
    return QFileDialog::getExistingDirectory(m_parent, QString(), startDir);
}

bool QtUserDialogs::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace vellomar
