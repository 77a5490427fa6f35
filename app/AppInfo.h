#pragma once

// Who the program is (title, version, author, home page, licence) and what
// it answers on its command line.

#include "AppVersion.h"

#include <QString>
#include <QStringList>

namespace vellomar {

inline constexpr const char* kApplicationTitle = "Vellomar " VELLOMAR_VERSION;
inline constexpr const char* kAuthor = "Jonas Vellmar";
inline constexpr const char* kHomePage = "http://www.example.org/vellomar/";
inline constexpr const char* kLicence = VELLOMAR_LICENCE;

// Gives the running application its title (caption of plain message boxes,
// task-bar entry). Call once, right after the application object exists.
void InitApplication();

// What the command line asks for: a run with the files it names, the help or
// version text, or nothing because an option is wrong.
struct CommandLineRequest {
    enum class Kind { Run, Help, Version, Wrong };
    Kind Asks = Kind::Run;
    QStringList Files;
    QString Error;
};

// arguments[0] is the program. Needs no application object, so help, version
// and wrong options are answered before anything asks for a display. Qt's
// own options (-platform, -style, -display and the like) are accepted and
// left out of the files: QApplication takes them, but only once it exists.
CommandLineRequest ParseCommandLine(const QStringList& arguments);

// Writes the help or version text to standard output, or the error to
// standard error, and gives the exit status: 0, or 2 for a wrong option.
// Needs an application object (the help names the program as started).
int AnswerCommandLine(const CommandLineRequest& request);

} // namespace vellomar
