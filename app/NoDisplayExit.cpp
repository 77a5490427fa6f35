/*
 * Installs a message handler that turns a fatal Qt message into the program's own text and exit
 * status 1. Other messages pass on to the handler installed before, which g_previous keeps from
 * BeginNoDisplayExit() until EndNoDisplayExit() puts it back.
 */
#include "NoDisplayExit.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vellomar {

namespace {

QtMessageHandler g_previous = nullptr;

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Qt has said why (its warning about the display came before); what
        // it would add now is a misleading word about plugins.
        std::fputs(NoDisplayMessage().c_str(), stderr);
        std::fflush(stderr);
        // Returning from a fatal message would let Qt abort. _Exit() runs no destructors or exit
        // handlers and may leave streams unflushed, hence the flush before it.
        std::_Exit(1);
    }
    if (g_previous)
        g_previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

std::string NoDisplayMessage() {
    // One non-empty variable is enough; one set to an empty text counts as unset.
    const bool displaySet = !qEnvironmentVariableIsEmpty("DISPLAY") ||
                            !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                            !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    return std::string("vellomar: cannot open the window: ") +
           (displaySet ? "the display could not be used (see above)" : "no display is set (DISPLAY)") +
           ". Start Vellomar in a desktop session, or on a virtual display: xvfb-run -a vellomar\n";
}

void BeginNoDisplayExit() {
    g_previous = qInstallMessageHandler(OnMessage);
}

void EndNoDisplayExit() {
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}

} // namespace vellomar
