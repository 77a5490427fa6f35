// Whether the program refuses to start its window before Qt is asked: only
// where nothing names a display or a Qt platform.

#include "EnvironmentOverride.h"
#include "NoDisplayExit.h"
#include "QtTestMain.h"

#include <QTest>
#include <vector>

using vellomar::testing::EnvironmentOverride;

namespace {

// Builds an argv as main would get it: "vellomar" goes in at index 0, so the braces in each call
// hold what follows the program's name, and {} is a start with no arguments. The pointers are to
// string literals, and the cast only fits argv's type: nothing may write through them.
std::optional<std::string> MissingFor(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "vellomar");
    return vellomar::MissingDisplay(int(arguments.size()), const_cast<char**>(arguments.data()));
}

} // namespace

class TestNoDisplay : public QObject {
    Q_OBJECT

private slots:
    void refusedOnlyWhereNothingNamesADisplay();
};

void TestNoDisplay::refusedOnlyWhereNothingNamesADisplay() {
    // Clears all three names first, so that the session the test itself runs in cannot decide a
    // case.
    const EnvironmentOverride display("DISPLAY", nullptr);
    const EnvironmentOverride wayland("WAYLAND_DISPLAY", nullptr);
    const EnvironmentOverride platform("QT_QPA_PLATFORM", nullptr);

    const std::optional<std::string> refused = MissingFor({"a.wav"});
    QVERIFY(refused);
    QCOMPARE(
        QString::fromStdString(*refused),
        QStringLiteral("vellomar: cannot open the window: no display is set (DISPLAY). Start Vellomar in a "
                       "desktop session, or on a virtual display: xvfb-run -a vellomar\n"));
    QVERIFY(!MissingFor({"-platform", "offscreen", "a.wav"}));
    // The option counts with one dash or two, and with its value after "=" or as the next
    // argument.
    QVERIFY(!MissingFor({"--platform=vnc"}));
    QVERIFY(MissingFor({"--", "-platform"})); // a file of that name
    // A mere prefix match would wrongly take this for the option.
    QVERIFY(MissingFor({"-platformx"}));
    {
        const EnvironmentOverride named("QT_QPA_PLATFORM", "offscreen");
        QVERIFY(!MissingFor({}));
    }
    {
        const EnvironmentOverride named("DISPLAY", ":1");
        QVERIFY(!MissingFor({}));
    }
    {
        const EnvironmentOverride named("WAYLAND_DISPLAY", "wayland-0");
        QVERIFY(!MissingFor({}));
    }
    {
        // Holds only because the platform and Wayland values set above ended with their blocks.
        const EnvironmentOverride empty("DISPLAY", "");
        QVERIFY(MissingFor({})); // set but empty names nothing
    }
}

VELLOMAR_QTEST_MAIN(TestNoDisplay)
#include "test_no_display.moc"
