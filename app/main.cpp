#include "AppInfo.h"
#include "AppTranslation.h"
#include "DesktopFollow.h"
#include "EncodeOptions.h"
#include "NoDisplayExit.h"
#include "ParentConsole.h"
#include "ProgramArguments.h"
#include "RunController.h"
#include "TFormMain.h"
#include "TerminalEncode.h"
#include "UnchosenEnds.h"

#include <QApplication>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

QStringList ArgumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[]) {
    vellomar::UseParentConsole();
    // One language for the terminal run and the window, from the environment.
    vellomar::UseSystemLanguage();

    // A run from the terminal is decided before Qt is touched at all: it needs
    // no display, no platform plugin and no application object.
    if (const std::vector<std::string> arguments = vellomar::ProgramArguments(argc, argv);
        vellomar::cli::AsksForEncode(arguments))
        return vellomar::cli::EncodeFromTerminal(arguments);

    // Help, version and a wrong option are answered without a window system,
    // so they work on a machine without a display (a build chroot, a console).
    const vellomar::CommandLineRequest early = vellomar::ParseCommandLine(ArgumentsOf(argc, argv));
    if (early.Asks != vellomar::CommandLineRequest::Kind::Run) {
        QCoreApplication core(argc, argv);
        vellomar::UseLanguageInQt();
        return vellomar::AnswerCommandLine(early);
    }

    // Without a display: one line and exit status 1, not Qt's plugin
    // warnings and an abort. Where none is named Qt is not even asked.
    if (const std::optional<std::string> missing = vellomar::MissingDisplay(argc, argv)) {
        std::fputs(missing->c_str(), stderr);
        return 1;
    }
    vellomar::BeginNoDisplayExit();
    QApplication application(argc, argv);
    vellomar::EndNoDisplayExit();
    vellomar::InitApplication();
    vellomar::UseLanguageInQt();

    // Lets a desktop match the window with its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Vellomar"));

    // Qt has taken its own options out by now; what is left names files.
    const vellomar::CommandLineRequest request = vellomar::ParseCommandLine(application.arguments());
    if (request.Asks != vellomar::CommandLineRequest::Kind::Run)
        return vellomar::AnswerCommandLine(request);

    // Outlives the window, whose run reports to it until the window is gone.
    std::unique_ptr<vellomar::IRunObserver> desktop;
    vellomar::TFormMain formMain;
    // The dock shows the run's progress; a long run's end is told to the desktop.
    desktop = vellomar::FollowRunsOnDesktop(&formMain);
    if (desktop)
        formMain.Run().AddObserver(desktop.get());
    // A signal or a lost display stops the run as the user's stop does.
    const vellomar::UnchosenEnds unchosenEnds(formMain.Run());
    formMain.show();
    formMain.AddCommandLineFiles(request.Files);
    return application.exec();
}
