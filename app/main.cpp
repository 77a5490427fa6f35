#include "AppInfo.h"
#include "TFormMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    vellomar::InitApplication();

    vellomar::TFormMain formMain;
    formMain.show();
    return application.exec();
}
