/*
 * Drives a shown TFormMain through its option controls and checks which of them end up enabled,
 * what text the tag fields keep and how a button caption alternates. A fresh form is built in
 * init() before every data row and torn down in cleanup(), so rows share no form state. The VBR
 * tests start from Settle(), change the form through Toggle(), ChooseMethod() and SetVbr(), and
 * then hold it against the table in Expected() with CompareStates(). Many rows run twice, once
 * with simulated clicks and once with setChecked(), because a rule has to hold for a user and for
 * a settings load alike.
 */
#include "AppInfo.h"
#include "FormControls.h"
#include "QtTestMain.h"
#include "ShownFormTest.h"
#include "TFormMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using vellomar::TFormMain;
using vellomar::testing::FakeUserDialogs;

namespace {

// The numeric values matter: vbrStates_data() uses them as indices into methodNames and passes
// them through an int column, from which vbrStates() casts them back.
enum Method { NoMethod, QualitySwitch, MinMax };

// The enabled states the VBR group ends in, by check box and method.
struct VbrStates {
    // One flag, bounds, stands for both ComboBox_MinVBR and ComboBox_MaxVBR, which must change
    // together.
    bool bitrate, quality, bounds, others; // others: NoVBRTag and both radio buttons
};

// With VBR off the method is irrelevant: Expected(false, MinMax) and Expected(false, NoMethod)
// both give {true, false, false, false}, so just the bitrate list is enabled.
VbrStates Expected(bool vbr, Method method) {
    if (!vbr)
        return {true, false, false, false};
    // NoMethod breaks out to the return below the switch. There is no default label, so a compiler
    // can warn when an enumerator is added without a case here.
    switch (method) {
    case QualitySwitch:
        return {false, true, false, true};
    case MinMax:
        return {false, false, true, true};
    case NoMethod:
        break;
    }
    // VBR on before any method was chosen: no list of a method is offered.
    return {false, false, false, true};
}

} // namespace

class TestOptionRules : public vellomar::testing::ShownFormTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void vbrStates_data();
    void vbrStates();
    void qualitySwitchSwapsLists();
    void tagFlagsGovernFields_data();
    void tagFlagsGovernFields();
    void clearTagsKeepsFlagsAndEnabledStates();
    void switchCaption_data();
    void switchCaption();

private:
    // These helpers stand outside the slots section because Qt Test runs private slots as test
    // functions.
    void Toggle(QAbstractButton* button, bool byUser);
    void Settle();
    void ChooseMethod(Method method, bool byUser);
    void SetVbr(bool on, bool byUser);
    void CompareStates(const VbrStates& expected);
};

// The settings page has to be the current one, as the tests click controls that lie on it. A
// failed check here keeps Qt Test from running the test function on a half-built form.
void TestOptionRules::init() {
    QVERIFY(CreateForm());
    QVERIFY(ShowForm());
    auto* pages = m_form->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    QVERIFY(pages);
    pages->setCurrentWidget(Control<QWidget>(*m_form, "TabSheet_Settings"));
}

void TestOptionRules::cleanup() {
    DestroyForm();
}

// Flips the button and insists that it flipped, so a click swallowed by a disabled button shows up
// as a failure here. That failure returns from Toggle() alone; the caller carries on unless it
// asks QTest::currentTestFailed().
void TestOptionRules::Toggle(QAbstractButton* button, bool byUser) {
    const bool before = button->isChecked();
    // A click emits clicked() and toggled(), while setChecked() emits toggled() without clicked().
    // The second path therefore shows whether a rule follows the state rather than the click.
    if (byUser)
        QTest::mouseClick(button, Qt::LeftButton);
    else
        button->setChecked(!before);
    QCOMPARE_NE(button->isChecked(), before);
}

// VBR off with its rule applied, neither method chosen.
void TestOptionRules::Settle() {
    for (QRadioButton* radio : {Control<QRadioButton>(*m_form, "RadioButton_QualitySwitch"),
                                Control<QRadioButton>(*m_form, "RadioButton_VBRMinMax")}) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // lifted for the moment of clearing. It has to come back afterwards, since
        // qualitySwitchSwapsLists() relies on one radio button releasing the other.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
    Control<QCheckBox>(*m_form, "CheckBox_VBR")->setChecked(false);
    // Called directly because setChecked(false) emits nothing when the box is already off, and the
    // rule would then not have run on the cleared radio buttons.
    m_form->CheckBox_VBRClick();
    CompareStates(Expected(false, NoMethod));
}

// With VBR off the radio buttons are disabled, so a "clicked, method first" row takes the
// setChecked() path after Settle(). NoMethod leaves both buttons as they were.
void TestOptionRules::ChooseMethod(Method method, bool byUser) {
    if (method == NoMethod)
        return;
    QRadioButton* radio = method == QualitySwitch
                              ? Control<QRadioButton>(*m_form, "RadioButton_QualitySwitch")
                              : Control<QRadioButton>(*m_form, "RadioButton_VBRMinMax");
    // A disabled button cannot be clicked, but a load still checks it.
    if (byUser && radio->isEnabled())
        QTest::mouseClick(radio, Qt::LeftButton);
    else
        radio->setChecked(true);
    QVERIFY(radio->isChecked());
}

// From unchecked; "off" goes through on and back so the rule runs on a real change.
void TestOptionRules::SetVbr(bool on, bool byUser) {
    // Relies on the box being unchecked, as Settle() leaves it. SetVbr(true) toggles once and ends
    // checked; SetVbr(false) toggles twice, unchecked to checked to unchecked.
    Toggle(Control<QCheckBox>(*m_form, "CheckBox_VBR"), byUser);
    if (!on)
        Toggle(Control<QCheckBox>(*m_form, "CheckBox_VBR"), byUser);
}

// QCOMPARE returns at the first mismatch, so one call reports at most one wrong control, in the
// order listed here.
void TestOptionRules::CompareStates(const VbrStates& expected) {
    QCOMPARE(Control<QComboBox>(*m_form, "ComboBox_Bitrate")->isEnabled(), expected.bitrate);
    QCOMPARE(Control<QComboBox>(*m_form, "ComboBox_VBRQuality")->isEnabled(), expected.quality);
    QCOMPARE(Control<QComboBox>(*m_form, "ComboBox_MinVBR")->isEnabled(), expected.bounds);
    QCOMPARE(Control<QComboBox>(*m_form, "ComboBox_MaxVBR")->isEnabled(), expected.bounds);
    QCOMPARE(Control<QCheckBox>(*m_form, "CheckBox_NoVBRTag")->isEnabled(), expected.others);
    QCOMPARE(Control<QRadioButton>(*m_form, "RadioButton_QualitySwitch")->isEnabled(), expected.others);
    QCOMPARE(Control<QRadioButton>(*m_form, "RadioButton_VBRMinMax")->isEnabled(), expected.others);
}

void TestOptionRules::vbrStates_data() {
    QTest::addColumn<bool>("vbr");
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("byUser");
    QTest::addColumn<bool>("methodFirst");
    // Indexed by Method, so the order must follow the enum: methodNames[MinMax] is "min/max".
    const char* methodNames[] = {"neither", "quality switch", "min/max"};
    // Builds 2 x 3 x 2 x 2 = 24 rows, one of them named "VBR on, min/max, clicked, method first".
    // The method is streamed as int because the type must match the column's declared type.
    for (const bool vbr : {false, true})
        for (const Method method : {NoMethod, QualitySwitch, MinMax})
            for (const bool byUser : {true, false})
                for (const bool methodFirst : {true, false})
                    QTest::addRow("VBR %s, %s, %s, %s", vbr ? "on" : "off", methodNames[method],
                                  byUser ? "clicked" : "from code",
                                  methodFirst ? "method first" : "VBR first")
                        << vbr << int(method) << byUser << methodFirst;
}

void TestOptionRules::vbrStates() {
    QFETCH(bool, vbr);
    QFETCH(int, method);
    QFETCH(bool, byUser);
    QFETCH(bool, methodFirst);

    Settle();
    // The end state may not depend on the order of the two choices, so both branches are held
    // against the same expected value.
    if (methodFirst) {
        ChooseMethod(Method(method), byUser);
        SetVbr(vbr, byUser);
    } else {
        SetVbr(vbr, byUser);
        ChooseMethod(Method(method), byUser);
    }
    // A failed check inside a helper returns from that helper alone. Without this stop the
    // comparison would go on with a form that was never brought into the intended state.
    if (QTest::currentTestFailed())
        return;
    CompareStates(Expected(vbr, Method(method)));

    // A load or restore runs the rules once more: nothing may move.
    m_form->CheckBox_VBRClick();
    // The handlers run here with no button changing, including the one whose radio button is not
    // chosen. They must derive the enabled states from what is checked, not from which handler was
    // called last.
    m_form->RadioButton_QualitySwitchClick();
    m_form->RadioButton_VBRMinMaxClick();
    CompareStates(Expected(vbr, Method(method)));
}

void TestOptionRules::qualitySwitchSwapsLists() {
    Settle();
    QTest::mouseClick(Control<QCheckBox>(*m_form, "CheckBox_VBR"), Qt::LeftButton);
    // This click can land because VBR on without a method already enables both radio buttons, as
    // Expected(true, NoMethod) says.
    QTest::mouseClick(Control<QRadioButton>(*m_form, "RadioButton_VBRMinMax"), Qt::LeftButton);
    CompareStates(Expected(true, MinMax));

    QTest::mouseClick(Control<QRadioButton>(*m_form, "RadioButton_QualitySwitch"), Qt::LeftButton);
    QVERIFY(!Control<QRadioButton>(*m_form, "RadioButton_VBRMinMax")->isChecked());
    CompareStates(Expected(true, QualitySwitch));

    QTest::mouseClick(Control<QRadioButton>(*m_form, "RadioButton_VBRMinMax"), Qt::LeftButton);
    CompareStates(Expected(true, MinMax));

    // Off and on again keeps the chosen method's lists.
    QTest::mouseClick(Control<QCheckBox>(*m_form, "CheckBox_VBR"), Qt::LeftButton);
    // The method stays chosen while its controls are disabled. That is why the next click brings
    // back the two bounds lists without touching a radio button.
    CompareStates(Expected(false, MinMax));
    QTest::mouseClick(Control<QCheckBox>(*m_form, "CheckBox_VBR"), Qt::LeftButton);
    CompareStates(Expected(true, MinMax));
}

void TestOptionRules::tagFlagsGovernFields_data() {
    // The columns hold object names, which the test resolves with findChild(); a misspelt name
    // yields null and fails its QVERIFY.
    QTest::addColumn<QString>("flagName");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<bool>("byUser");
    QTest::newRow("title, clicked") << "CheckBox_ID3TitleByFileName"
                                    << "Edit_ID3Title" << true;
    QTest::newRow("title, from code") << "CheckBox_ID3TitleByFileName"
                                      << "Edit_ID3Title" << false;
    QTest::newRow("artist, clicked") << "CheckBox_ID3ArtistByFileName"
                                     << "Edit_ID3Artist" << true;
    QTest::newRow("artist, from code") << "CheckBox_ID3ArtistByFileName"
                                       << "Edit_ID3Artist" << false;
}

void TestOptionRules::tagFlagsGovernFields() {
    QFETCH(QString, flagName);
    QFETCH(QString, fieldName);
    QFETCH(bool, byUser);

    auto* flag = m_form->findChild<QCheckBox*>(flagName);
    auto* field = m_form->findChild<QLineEdit*>(fieldName);
    QVERIFY(flag && field);
    // Whatever the load left, start from "typed by hand".
    if (flag->isChecked())
        flag->setChecked(false);
    // Guards the starting point: a field disabled for some other reason would make the check after
    // the first toggle meaningless.
    QVERIFY(field->isEnabled());
    field->setText(QStringLiteral("Intro"));

    // The first toggle checks the flag and the second clears it. The text is compared both times,
    // since disabling the field must not cost the user what was typed.
    Toggle(flag, byUser);
    QVERIFY(flag->isChecked());
    QVERIFY(!field->isEnabled());
    QCOMPARE(field->text(), QStringLiteral("Intro"));

    Toggle(flag, byUser);
    QVERIFY(field->isEnabled());
    QCOMPARE(field->text(), QStringLiteral("Intro"));
}

void TestOptionRules::clearTagsKeepsFlagsAndEnabledStates() {
    // The title flag is cleared first so that the later setChecked(true) is a real change,
    // whatever the load left behind. The two flags end up different, so the checks below cover a
    // field that is disabled and one that is enabled.
    Control<QCheckBox>(*m_form, "CheckBox_ID3TitleByFileName")->setChecked(false);
    Control<QLineEdit>(*m_form, "Edit_ID3Title")->setText(QStringLiteral("Intro"));
    Control<QCheckBox>(*m_form, "CheckBox_ID3TitleByFileName")->setChecked(true);
    Control<QCheckBox>(*m_form, "CheckBox_ID3ArtistByFileName")->setChecked(false);
    Control<QLineEdit>(*m_form, "Edit_ID3Artist")->setText(QStringLiteral("Band"));
    Control<QLineEdit>(*m_form, "Edit_ID3Album")->setText(QStringLiteral("Album"));
    Control<QComboBox>(*m_form, "ComboBox_ID3Genre")->setCurrentIndex(17);
    Control<QLineEdit>(*m_form, "Edit_ID3Year")->setText(QStringLiteral("2000"));
    Control<QLineEdit>(*m_form, "Edit_ID3Comment")->setText(QStringLiteral("Comment"));

    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_ClearID3Tags"), Qt::LeftButton);

    // All five fields must be empty, the disabled title field included. The object name in the
    // message tells which one was not.
    for (const QLineEdit* field :
         {Control<QLineEdit>(*m_form, "Edit_ID3Title"), Control<QLineEdit>(*m_form, "Edit_ID3Artist"),
          Control<QLineEdit>(*m_form, "Edit_ID3Album"), Control<QLineEdit>(*m_form, "Edit_ID3Year"),
          Control<QLineEdit>(*m_form, "Edit_ID3Comment")})
        QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
    // Qt uses -1 for a combo box without a current item, so the genre is deselected rather than
    // set to the first entry.
    QCOMPARE(Control<QComboBox>(*m_form, "ComboBox_ID3Genre")->currentIndex(), -1);
    QVERIFY(Control<QCheckBox>(*m_form, "CheckBox_ID3TitleByFileName")->isChecked());
    QVERIFY(!Control<QCheckBox>(*m_form, "CheckBox_ID3ArtistByFileName")->isChecked());
    QVERIFY(!Control<QLineEdit>(*m_form, "Edit_ID3Title")->isEnabled());
    QVERIFY(Control<QLineEdit>(*m_form, "Edit_ID3Artist")->isEnabled());
}

void TestOptionRules::switchCaption_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("start -> show") << "LAME `em!!"
                                   << "Show Parameters!!";
    QTest::newRow("show -> start") << "Show Parameters!!"
                                   << "LAME `em!!";
    // Byte for byte: anything but the exact start caption switches to it.
    QTest::newRow("other case -> start") << "lame `em!!"
                                         << "LAME `em!!";
    QTest::newRow("trailing blank -> start") << "LAME `em!! "
                                             << "LAME `em!!";
}

void TestOptionRules::switchCaption() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    auto* pages = m_form->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    // init() left the settings page in front, but the buttons used here are on the main page.
    pages->setCurrentWidget(Control<QWidget>(*m_form, "TabSheet_Main"));
    Control<QPushButton>(*m_form, "Button_LAMEem")->setText(before);
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_Switch"), Qt::LeftButton);
    QCOMPARE(Control<QPushButton>(*m_form, "Button_LAMEem")->text(), after);
    // The second click starts from a caption the form set itself, so it must give the other one:
    // "lame `em!!" becomes "LAME `em!!" and then "Show Parameters!!".
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_Switch"), Qt::LeftButton);
    QCOMPARE(Control<QPushButton>(*m_form, "Button_LAMEem")->text(), after == QStringLiteral("LAME `em!!")
                                                                         ? QStringLiteral("Show Parameters!!")
                                                                         : QStringLiteral("LAME `em!!"));
}

VELLOMAR_QTEST_MAIN(TestOptionRules)

#include "test_option_rules.moc"
