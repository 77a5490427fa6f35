#include "AppInfo.h"
#include "TFormMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    vellomar::InitApplication();

    // Lets a desktop match the window with its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Vellomar"));

    vellomar::TFormMain formMain;
    formMain.show();
    // Qt has taken its own options out already; the rest are files.
    formMain.AddCommandLineFiles(application.arguments().mid(1));
    return application.exec();
}
