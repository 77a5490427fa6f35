#pragma once

// Stands in for message boxes and dialogs: records every box and answers
// every dialog from queued answers (cancel when none is queued).

#include "UserDialogs.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace vellomar::testing {

class FakeUserDialogs final : public IUserDialogs {
public:
    enum class Kind { Error, Information, Warning, Plain, Question };
    struct Box {
        Kind kind;
        QString text;
        QString details = {}; // of a warning box with details
        int number = 0, count = 0; // of a command box: the box's place in its series
        bool operator==(const Box&) const = default;
    };
    struct FileRequest {
        QString caption, startDir, proposedName, filter, defaultSuffix;
        QString selectedFilter = {}; // of OpenFiles: the filter shown first
    };

    QList<Box> boxes;
    QList<FileRequest> fileRequests; // OpenFiles and OpenFile, in order
    QStringList folderRequests;      // start folders of PickFolder
    QList<QUrl> openedUrls;

    QList<QStringList> choicesOffered; // of each box with choices, in order
    QList<int> choiceAnswers;          // -1 (OK) when none is queued

    QList<bool> questionAnswers;
    QList<bool> commandAnswers; // OK (true) when none is queued
    QList<QStringList> openFilesAnswers;
    QStringList openFilesFilterAnswers; // the filter the user leaves OpenFiles with; none: as shown
    QStringList openFileAnswers;
    QStringList folderAnswers;
    bool openUrlResult = true;

    // Runs while a box is "shown", as a user could act behind a real one.
    std::function<void(const Box&)> onBox;

    void ErrorBox(const QString& text) override { Record(Kind::Error, text); }
    void InformationBox(const QString& text) override { Record(Kind::Information, text); }
    void WarningBoxWithDetails(const QString& text, const QString& details) override {
        Record(Kind::Warning, text, details);
    }
    void PlainBox(const QString& text) override { Record(Kind::Plain, text); }
    bool Question(const QString& text) override {
        Record(Kind::Question, text);
        return questionAnswers.isEmpty() ? false : questionAnswers.takeFirst();
    }
    int BoxWithChoices(bool warning, const QString& text, const QString& details,
                       const QStringList& choices) override {
        choicesOffered.append(choices);
        Record(warning ? Kind::Warning : Kind::Information, text, details);
        return choiceAnswers.isEmpty() ? -1 : choiceAnswers.takeFirst();
    }
    bool CommandBox(const QString& text, int number, int count) override {
        boxes.append({Kind::Plain, text, {}, number, count});
        if (onBox)
            onBox(boxes.constLast());
        return commandAnswers.isEmpty() ? true : commandAnswers.takeFirst();
    }
    QStringList OpenFiles(const QString& caption, const QString& startDir, const QString& filter,
                          const QString& defaultSuffix, QString& selectedFilter) override {
        fileRequests.append({caption, startDir, QString(), filter, defaultSuffix, selectedFilter});
        const QStringList chosen = openFilesAnswers.isEmpty() ? QStringList() : openFilesAnswers.takeFirst();
        if (!openFilesFilterAnswers.isEmpty())
            selectedFilter = openFilesFilterAnswers.takeFirst();
        return chosen;
    }
    QString OpenFile(const QString& caption, const QString& startDir, const QString& proposedName,
                     const QString& filter) override {
        fileRequests.append({caption, startDir, proposedName, filter});
        return openFileAnswers.isEmpty() ? QString() : openFileAnswers.takeFirst();
    }
    QString PickFolder(const QString& startDir) override {
        folderRequests.append(startDir);
        return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
    }
    bool OpenUrl(const QUrl& url) override {
        openedUrls.append(url);
        return openUrlResult;
    }

private:
    void Record(Kind kind, const QString& text, const QString& details = {}) {
        boxes.append({kind, text, details});
        if (onBox)
            onBox(boxes.constLast());
    }
};

} // namespace vellomar::testing
