#pragma once

// The main of every Qt test: offscreen unless a platform is set, the
// application titled as the program titles it.

#include "AppInfo.h"
#include "Offscreen.h"

#include <QApplication>
#include <QTest>

namespace vellomar::testing {

template <typename Test> int RunQtTest(int argc, char* argv[]) {
    UseOffscreenUnlessSet();
    QApplication application(argc, argv);
    InitApplication();
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace vellomar::testing

#define VELLOMAR_QTEST_MAIN(Test)                                                                            \
    int main(int argc, char* argv[]) {                                                                       \
        return vellomar::testing::RunQtTest<Test>(argc, argv);                                               \
    }
