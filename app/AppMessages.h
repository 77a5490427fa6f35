#pragma once

// Every box text and question of the window. Texts that name a file, a
// folder or a command are small functions beside the fixed ones, in the
// language in use; a constant is the English text, translated with QTr()
// where it is shown.

#include "AppTranslation.h"
#include "AudioFiles.h"
#include "EncodeMessages.h"
#include "RunQueue.h"
#include "Utf8Text.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

namespace vellomar {

inline constexpr const char* kStopAndQuitQuestion =
    Translatable("Encoding is still running. Stop it and quit?");
inline constexpr const char* kStopCaption = Translatable("Stop");
inline constexpr const char* kSettingsSaved = Translatable("Settings Saved!");
// What a screen reader says of a WAV queue entry whose encoder runs.
inline constexpr const char* kBeingEncodedDescription = Translatable("being encoded");
inline constexpr const char* kOneItemOnlyError =
    Translatable("This doesn`t work when you have more than one item selected!");
inline constexpr const char* kNotTheEncoderError = Translatable("You have to select the file \"LAME.EXE\"!");
inline constexpr const char* kNoLocationForUsageError =
    Translatable("You must set the location of LAME.EXE!");

// Every kind of recording the queue takes: the WAV dialog's filter shown
// until the user picks another.
inline QString AllSourcesFilter() {
    QStringList patterns;
    for (const std::string_view extension : kSourceExtensions)
        patterns << QStringLiteral("*.") + QStringFromUtf8(extension);
    return QTr("Audio files (%1)").arg(patterns.join(u' '));
}

// The WAV dialog's filters: WAV first, then every kind of recording.
inline QString AddFilesFilter() {
    return QTr("WAV Files (*.wav)") + QStringLiteral(";;") + AllSourcesFilter();
}

// Under each command "Switch LAME/Parameters" shows.
inline QString CommandNumberText(int number, int count) {
    if (number >= count)
        return QTr("Command %1 of %2.").arg(number).arg(count);
    // TRANSLATORS: OK and Cancel as the box's buttons say them.
    return QTr("Command %1 of %2. OK shows the next, Cancel ends the series.").arg(number).arg(count);
}

// What the empty queue says in its own area; `shortcut` is "Add folder…"'s.
inline QString EmptyQueueHint(const QString& shortcut) {
    // TRANSLATORS: the captions of the button and the menu entry as translated; %1 a shortcut.
    return QTr("Drop WAV, FLAC, AIFF, Ogg or Opus files or whole folders here,\n"
               "or add them with \"Add WAV file(s)\" below or \"Add folder\u2026\" (%1)\n"
               "from this list's right-click menu.")
        .arg(shortcut);
}

// "1:02:03", "4:05": a length as a player shows it.
inline QString PlayingTime(double seconds) {
    const long long whole = std::llround(std::max(0.0, seconds));
    const long long hours = whole / 3600;
    const long long minutes = whole / 60 % 60;
    const QString rest = QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(rest);
    return QStringLiteral("%1:%2").arg(minutes).arg(rest);
}

// Beside the queue's caption: "12 files, 41:10", with "…" while headers are
// still read and the entries whose header gives no length named. Empty for
// an empty queue, whose own area says what to do.
inline QString QueueSizeText(int entries, double seconds, int unknown, bool measuring) {
    if (entries <= 0)
        return QString();
    QString text = QTrN("%n file", "%n files", entries) + QStringLiteral(", ") + PlayingTime(seconds);
    if (measuring)
        text += QStringLiteral("\u2026");
    if (unknown > 0)
        text += QTr(" (%1 of unknown length)").arg(unknown);
    return text;
}

inline QString NotAddedError(const QStringList& refused) {
    return QTr("These are not existing WAV, FLAC, AIFF, Ogg or Opus files and were not added:\n%1")
        .arg(refused.join(u'\n'));
}

// Folders below an added folder that could not be read: "<folder>: <reason>" each.
inline QString FoldersNotReadError(const QStringList& unreadable) {
    return QTr("These folders could not be read; the files in them were not added:\n%1")
        .arg(unreadable.join(u'\n'));
}

// A file that did not go through, as the queue and the report table name
// it: where its recording went to another run, the terminal's words for it.
inline constexpr const char* kFailedStatus = Translatable("failed");
inline QString FailedText(BookedFile::FailedSource source) {
    switch (source) {
    case BookedFile::FailedSource::Kept:
        break;
    case BookedFile::FailedSource::LeftToAnotherRun:
        return QTr(kFailedLeftStatus);
    case BookedFile::FailedSource::Gone:
        return QTr(kFailedGoneStatus);
    }
    return QTr(kFailedStatus);
}

// The closing box's buttons beside OK, and the report they lead to.
inline constexpr const char* kOpenFolderChoice = Translatable("Open folder");
inline constexpr const char* kShowReportChoice = Translatable("Show report");
inline constexpr const char* kReportWindowTitle = Translatable("Report of the run");
inline QString ReportNotReadText(const QString& path, const QString& error) {
    return QTr("The report %1 cannot be read: %2").arg(path, error);
}
inline QString ReportNotWrittenText(const QString& error) {
    return QTr("The run's report could not be written: %1").arg(error);
}
inline QString FolderNotOpenedError(const QString& folder) {
    return QTr("The folder \"%1\" could not be opened!").arg(folder);
}

// Files of an added folder that were queued already, and so not again.
inline QString AlreadyQueuedNotice(int count) {
    return QTrN("%n file was already queued and was not added again.",
                "%n files were already queued and were not added again.", count);
}

inline QString CreateFolderQuestion(const QString& folder) {
    return QTr("The folder \"%1\" does not exist. Create it?").arg(folder);
}

inline QString FolderNotCreatedError(const QString& folder) {
    return QTr("The folder \"%1\" could not be created!").arg(folder);
}

inline QString MissingFileError(const QString& file) {
    return QTr("The file \"%1\" does not exist!").arg(file);
}

// command: the encoder's help command as it was run.
inline QString HelpNotStartedError(const QString& command, const QString& reason) {
    // TRANSLATORS: %1 the command, %2 why it could not be started.
    return QTr("\"%1\" could not be started: %2").arg(command, reason);
}

inline QString NoHelpTextError(const QString& command) {
    return QTr("\"%1\" printed no help text.").arg(command);
}

// The desktop notification at the end of a long run.
inline constexpr const char* kRunEndedSummary = Translatable("Encoding finished");
inline constexpr const char* kRaiseWindowAction = Translatable("Show Vellomar");

inline QString RunEndedNotificationText(int encoded, int failed) {
    const QString encodedText = QTrN("%n file encoded", "%n files encoded", encoded);
    const QString failedText = failed == 0 ? QTr("none failed") : QTrN("%n failed", "%n failed", failed);
    // TRANSLATORS: %1 "3 files encoded", %2 "none failed" or "1 failed".
    return QTr("%1, %2.").arg(encodedText, failedText);
}

// The one box of a run the user stopped.
inline QString StoppedNotice(int encoded, int stillQueued, int interrupted = 0) {
    return QStringFromUtf8(StoppedCountsNotice(encoded, stillQueued, interrupted));
}

// How long a run still needs, in the window's title: whole minutes (hours
// and five minutes beyond an hour), never seconds, so it changes seldom.
inline QString TimeLeftText(double seconds) {
    return QStringFromUtf8(TimeLeftNotice(seconds));
}

// The window's title while a run encodes: the files gone through, the share
// of the run's audio encoded (never 100 % before the end) and, once it can be
// told, the time left.
inline QString RunTitle(int done, int total, double fraction, std::optional<double> secondsLeft = {}) {
    const int percent = std::clamp(static_cast<int>(std::floor(fraction * 100 + 1e-9)), 0, 100);
    // TRANSLATORS: %1 files gone through of %2, %3 the run's percentage.
    QString title = QTr("Vellomar - %1 of %2 - %3%").arg(done).arg(total).arg(percent);
    if (secondsLeft)
        title += QStringLiteral(" - ") + TimeLeftText(*secondsLeft);
    return title;
}

} // namespace vellomar
