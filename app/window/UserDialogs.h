#pragma once

// Everything the window asks of the user or the desktop: message boxes, file
// and folder dialogs, opening an address with its associated program. Tests
// answer a double instead, so no test ever waits on a modal box.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace vellomar {

class IUserDialogs {
public:
    virtual ~IUserDialogs() = default;

    virtual void ErrorBox(const QString& text) = 0;
    virtual void InformationBox(const QString& text) = 0;
    // A warning box with more lines behind its details button.
    virtual void WarningBoxWithDetails(const QString& text, const QString& details) = 0;
    virtual void PlainBox(const QString& text) = 0; // application title as caption, no icon
    virtual bool Question(const QString& text) = 0; // yes -> true
    // A run's closing box (information, or a warning with details) with
    // buttons of its own beside OK: the index in `choices` of the one
    // pressed, or -1 for OK and a box closed otherwise.
    virtual int BoxWithChoices(bool warning, const QString& text, const QString& details,
                               const QStringList& choices) = 0;
    // A plain box of a series, with "number of count" under `text`: OK goes
    // on (true), Cancel or Esc ends the series (false).
    virtual bool CommandBox(const QString& text, int number, int count) = 0;

    // Empty results mean the user cancelled. A typed name without an
    // extension gets `defaultSuffix` (no dot) unless that is empty.
    // `selectedFilter`: in, the one of `filter`'s filters shown first (empty:
    // the first); out, the one shown when the user chose.
    virtual QStringList OpenFiles(const QString& caption, const QString& startDir, const QString& filter,
                                  const QString& defaultSuffix, QString& selectedFilter) = 0;
    virtual QString OpenFile(const QString& caption, const QString& startDir, const QString& proposedName,
                             const QString& filter) = 0;
    virtual QString PickFolder(const QString& startDir) = 0;

    virtual bool OpenUrl(const QUrl& url) = 0;
};

// The dialog OpenFiles shows, set up but not yet shown.
std::unique_ptr<QFileDialog> MakeOpenFilesDialog(QWidget* parent, const QString& caption,
                                                 const QString& startDir, const QString& filter,
                                                 const QString& defaultSuffix,
                                                 const QString& selectedFilter = QString());

// The box CommandBox shows, set up but not yet shown.
std::unique_ptr<QMessageBox> MakeCommandBox(QWidget* parent, const QString& text, int number, int count);

// The real thing: QMessageBox, QFileDialog and QDesktopServices.
class QtUserDialogs final : public IUserDialogs {
public:
    explicit QtUserDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    void ErrorBox(const QString& text) override;
    void InformationBox(const QString& text) override;
    void WarningBoxWithDetails(const QString& text, const QString& details) override;
    void PlainBox(const QString& text) override;
    bool Question(const QString& text) override;
    int BoxWithChoices(bool warning, const QString& text, const QString& details,
                       const QStringList& choices) override;
    bool CommandBox(const QString& text, int number, int count) override;
    QStringList OpenFiles(const QString& caption, const QString& startDir, const QString& filter,
                          const QString& defaultSuffix, QString& selectedFilter) override;
    QString OpenFile(const QString& caption, const QString& startDir, const QString& proposedName,
                     const QString& filter) override;
    QString PickFolder(const QString& startDir) override;
    bool OpenUrl(const QUrl& url) override;

private:
    QWidget* m_parent;
};

} // namespace vellomar
