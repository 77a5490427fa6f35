#include "AppInfo.h"

#include "AppTranslation.h"
#include "Utf8Text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace vellomar {

namespace {

// Qt's own options as QGuiApplication, QApplication and the X11 platform
// take them out of the arguments: those followed by a value, then switches.
constexpr const char* kQtValueOptions = "platform platformpluginpath platformtheme plugin qwindowgeometry "
                                        "geometry qwindowtitle title qwindowicon icon session display name "
                                        "visual style stylesheet qmljsdebugger";
constexpr const char* kQtSwitches = "reverse widgetcount testability nograb dograb";

const QCommandLineOption& HelpOption() {
    static const QCommandLineOption option({QStringLiteral("h"), QStringLiteral("help")},
                                           QTr("Show this help and exit."));
    return option;
}

const QCommandLineOption& VersionOption() {
    static const QCommandLineOption option({QStringLiteral("v"), QStringLiteral("version")},
                                           QTr("Show the version and licence and exit."));
    return option;
}

void DeclareOptions(QCommandLineParser& parser) {
    // Qt's options are single-dash words ("-platform"), which must not be
    // read as a row of one-letter switches.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QTr("Turns WAV, FLAC, AIFF, Ogg Vorbis and Opus recordings into MP3 files\n"
            "with the LAME encoder. The files named are added to the queue; \"--\"\n"
            "ends the options. See vellomar(1)."));
    parser.addOption(HelpOption());
    parser.addOption(VersionOption());
    // Handled before this parser runs; listed so the help names it.
    parser.addOption(QCommandLineOption(QStringLiteral("encode"),
                                        QTr("Encode the files and folders named without a window;\n"
                                            "'vellomar --encode --help' lists its options.")));
    parser.addPositionalArgument(QTr("files"), QTr("Recordings to add to the queue."), QTr("[files...]"));
    const auto addHidden = [&parser](QCommandLineOption option) {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    };
    for (const QString& name : QString::fromLatin1(kQtValueOptions).split(u' '))
        addHidden(QCommandLineOption(name, QString(), QStringLiteral("value")));
    for (const QString& name : QString::fromLatin1(kQtSwitches).split(u' '))
        addHidden(QCommandLineOption(name));
}

QString VersionText() {
    return QTr("%1\n"
               "Copyright (C) 2000-2026 %2\n"
               "License %3: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(QStringFromUtf8(kApplicationTitle), QStringFromUtf8(kAuthor), QStringFromUtf8(kLicence));
}

// UTF-8, as the terminal run writes: on Windows the ANSI code page would
// give the help other bytes than the run's lines (and lose letters).
void Write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void InitApplication() {
    // Only the application name: an explicit display name would make Qt append
    // " - Vellomar 1.0.2" to every window title on X11 and Wayland.
    QCoreApplication::setApplicationName(QStringFromUtf8(kApplicationTitle));
}

CommandLineRequest ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    DeclareOptions(parser);
    CommandLineRequest request;
    // parse() reports an unknown option or a missing value by returning false, where process()
    // would print and exit by itself. An error wins over help, and help over version: "-h -v"
    // gives Help. Files stays empty in all three cases.
    if (!parser.parse(arguments)) {
        request.Asks = CommandLineRequest::Kind::Wrong;
        request.Error = parser.errorText();
    } else if (parser.isSet(HelpOption())) {
        request.Asks = CommandLineRequest::Kind::Help;
    } else if (parser.isSet(VersionOption())) {
        request.Asks = CommandLineRequest::Kind::Version;
    } else {
        request.Files = parser.positionalArguments();
    }
    return request;
}

int AnswerCommandLine(const CommandLineRequest& request) {
    switch (request.Asks) {
    case CommandLineRequest::Kind::Run:
        break;
    case CommandLineRequest::Kind::Help: {
        QCommandLineParser parser;
        DeclareOptions(parser);
        Write(stdout, parser.helpText());
        break;
    }
    case CommandLineRequest::Kind::Version:
        Write(stdout, VersionText());
        break;
    case CommandLineRequest::Kind::Wrong:
        Write(stderr, QTr("vellomar: %1\nTry 'vellomar --help' for more information.\n").arg(request.Error));
        return 2;
    }
    return 0;
}

} // namespace vellomar
