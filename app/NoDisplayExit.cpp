#include "NoDisplayExit.h"

#include "Translation.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vellomar {

namespace {

QtMessageHandler g_previous = nullptr;

// A message Qt gave while the application object was being made. The
// category, file and function texts are Qt's own literals and outlive it.
struct HeldMessage {
    QtMsgType Type;
    const char* Category;
    const char* File;
    int Line;
    const char* Function;
    QString Text;
};
std::vector<HeldMessage>* g_held = nullptr;

void Pass(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_previous)
        g_previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // What Qt said before is about its plugins, not about the display.
        std::fputs(NoDisplayMessage().c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_held)
        g_held->push_back({type, context.category, context.file, context.line, context.function, text});
    else
        Pass(type, context, text);
}

std::string EnvironmentText(const char* name) {
    const QByteArray value = qgetenv(name);
    return std::string(value.constData(), std::size_t(value.size()));
}

// "-platform xcb", "-platform=xcb" or the same with "--", before a "--".
bool PlatformNamed(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
            return false;
        for (const char* option : {"-platform", "--platform"}) {
            const std::size_t length = std::strlen(option);
            if (std::strncmp(argument, option, length) == 0 &&
                (argument[length] == '\0' || argument[length] == '='))
                return true;
        }
    }
    return false;
}

} // namespace

std::optional<std::string> MissingDisplay(int argc, char* argv[]) {
#if defined(_WIN32) || defined(__APPLE__)
    (void)argc;
    (void)argv;
    return std::nullopt; // their window systems need no display named
#else
    if (PlatformNamed(argc, argv) || !EnvironmentText("QT_QPA_PLATFORM").empty() ||
        !EnvironmentText("DISPLAY").empty() || !EnvironmentText("WAYLAND_DISPLAY").empty())
        return std::nullopt;
    return NoDisplayMessage();
#endif
}

std::string NoDisplayMessage() {
    std::string why = Tr("no display is set (DISPLAY)");
    if (const std::string platform = EnvironmentText("QT_QPA_PLATFORM"); !platform.empty())
        why = Format(Tr("the Qt platform \"%1\" cannot be used"), {platform});
    else if (const std::string wayland = EnvironmentText("WAYLAND_DISPLAY"); !wayland.empty())
        why = Format(Tr("the display \"%1\" cannot be used"), {wayland});
    else if (const std::string display = EnvironmentText("DISPLAY"); !display.empty())
        why = Format(Tr("the display \"%1\" cannot be used"), {display});
    // TRANSLATORS: %1 why the window cannot open.
    return Format(Tr("vellomar: cannot open the window: %1. Start Vellomar in a desktop session, or on a virtual "
                     "display: xvfb-run -a vellomar\n"),
                  {why});
}

void BeginNoDisplayExit() {
    g_held = new std::vector<HeldMessage>;
    g_previous = qInstallMessageHandler(OnMessage);
}

void EndNoDisplayExit() {
    qInstallMessageHandler(g_previous);
    std::vector<HeldMessage>* held = g_held;
    g_held = nullptr;
    // The start worked: what Qt had to say is shown after all.
    for (const HeldMessage& message : *held)
        Pass(message.Type, QMessageLogContext(message.File, message.Line, message.Function, message.Category),
             message.Text);
    delete held;
    g_previous = nullptr;
}

} // namespace vellomar
