// The "Quality" list of the Settings page: its presets set the controls,
// any change shows what the controls then give, and the choice is saved.

#include "FakeUserDialogs.h"
#include "FormControls.h"
#include "LineEnds.h"
#include "QtTestMain.h"
#include "TFormMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using vellomar::TFormMain;
using vellomar::testing::FakeUserDialogs;

namespace {

const QString kDefault = QStringLiteral("Default (CBR 128 kbit/s)");
const QString kStandard = QStringLiteral("Standard (VBR V2, about 190 kbit/s)");
const QString kHigh = QStringLiteral("High (VBR V0, about 245 kbit/s)");
const QString kHighest = QStringLiteral("Highest (CBR 320 kbit/s)");
const QString kCustom = QStringLiteral("Custom");

QComboBox* QualityList(const QWidget& form) {
    return Control<QComboBox>(form, "ComboBox_QualityPreset");
}

// As a user picks an entry of the list.
void Choose(const QWidget& form, const QString& preset) {
    // The list takes two steps to imitate a real pick: setCurrentIndex only emits
    // currentIndexChanged, while activated is the signal Qt keeps for a choice made by the user,
    // so it is emitted by hand once the row is set.
    QComboBox* list = QualityList(form);
    const int row = list->findText(preset);
    // A missing text gives row -1, which would clear the selection. The macro returns from Choose
    // alone: the failure is recorded and the calling test goes on with the list as it was.
    QVERIFY2(row >= 0, qPrintable(preset));
    list->setCurrentIndex(row);
    emit list->activated(row);
}

// A file that cannot be opened gives an empty array, so a check for a stored key then fails by
// itself. Line ends are brought to a plain newline, so the tests can look for a key together with
// its end on Windows and Unix alike.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? vellomar::testing::WithNewlineEnds(file.readAll()) : QByteArray();
}

// Where the encoder is taken to be, as the system names it.
#ifdef _WIN32
const QString kEncoder = QStringLiteral("C:\\LAME\\lame.exe");
#else
const QString kEncoder = QStringLiteral("/usr/bin/lame");
#endif
const QString kEncoderShown = kEncoder + u' ';

} // namespace

// Qt Test runs init and cleanup around every test slot and around every row of a _data function,
// so no window, dialog record or settings file passes from one case to the next.
class TestQualityList : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsEveryPresetWithItsBitrate();
    void aPresetSetsTheControlsAndTheShownCommand_data();
    void aPresetSetsTheControlsAndTheShownCommand();
    void aChangedControlShowsWhatTheControlsGive();
    void customLeavesTheControlsAlone();
    void restoreDefaultsShowsDefault();
    void savedAndLoadedAgain();
    void aFileNamesThePresetItsKeysGive_data();
    void aFileNamesThePresetItsKeysGive();
    void encoderSwitchesSayWhatTheyDo();

private:
    TFormMain& OpenWindow();
    QString ShownCommand(TFormMain& form);

    // Declared so that the windows are destroyed first and the folder last, the same order cleanup
    // follows: the windows were given a plain pointer to the dialogs, and their settings file lies
    // in the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<FakeUserDialogs> m_dialogs;
    std::vector<std::unique_ptr<TFormMain>> m_windows;
};

void TestQualityList::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("SETTINGS.INI"));
    m_dialogs = std::make_unique<FakeUserDialogs>();
}

void TestQualityList::cleanup() {
    m_windows.clear();
    m_dialogs.reset();
    m_dir.reset();
}

TFormMain& TestQualityList::OpenWindow() {
    auto& form = m_windows.emplace_back(std::make_unique<TFormMain>(m_dialogs.get()));
    form->SetSettingsFilePath(m_path);
    form->show();
    TFormMain* shown = form.get();
    // qWaitFor keeps processing events for up to 5000 ms. QVERIFY cannot be used here because it
    // returns without a value, so the function behind it is called directly; on a timeout the
    // failure is recorded and the window is still returned.
    QTest::qVerify(QTest::qWaitFor([shown] { return shown->Activated(); }, 5000), "Activated()", "", __FILE__,
                   __LINE__);
    return *form;
}

// The command "Switch LAME/Parameters" shows for one queued file.
QString TestQualityList::ShownCommand(TFormMain& form) {
    Control<QLabel>(form, "Label_Location")->setText(kEncoder);
    auto* queue = Control<QListWidget>(form, "ListBox_WAVFiles");
    queue->clear();
    queue->addItem(QStringLiteral("/music/Band - Song.wav"));
    form.Button_SwitchClick();
    // Earlier boxes are dropped first, so the size check at the end counts just what this click
    // shows. No box, or more than one, gives an empty string, which fails the caller's startsWith
    // check.
    m_dialogs->boxes.clear();
    QTest::mouseClick(Control<QPushButton>(form, "Button_LAMEem"), Qt::LeftButton);
    form.Button_SwitchClick();
    return m_dialogs->boxes.size() == 1 ? m_dialogs->boxes[0].text : QString();
}

void TestQualityList::listsEveryPresetWithItsBitrate() {
    TFormMain& form = OpenWindow();
    QStringList shown;
    for (int row = 0; row < QualityList(form)->count(); ++row)
        shown << QualityList(form)->itemText(row);
    QCOMPARE(shown, (QStringList{kDefault, QStringLiteral("Small (VBR V5, about 130 kbit/s)"), kStandard,
                                 kHigh, kHighest, kCustom}));
    QCOMPARE(QualityList(form)->currentText(), kDefault); // a first start
    QCOMPARE(Control<QLabel>(form, "Label_QualityPreset")->text(), QStringLiteral("Quality"));
    QVERIFY(!QualityList(form)->isEditable());
}

void TestQualityList::aPresetSetsTheControlsAndTheShownCommand_data() {
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("vbr");
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<QString>("quality");
    // With VBR off, the bitrate 128 goes both into -b and into the list, replacing the 48 kbit/s
    // the test sets first.
    QTest::newRow("Default") << kDefault << kEncoderShown + "-h -p -m m -b 128 " << false << "128 kbit/s"
                             << "5";
    // A VBR preset passes its number after -V and leaves the bitrate list alone, so the 48 kbit/s
    // of row 2, set before the choice, is still shown although the command has no -b.
    QTest::newRow("Small") << "Small (VBR V5, about 130 kbit/s)"
                           << kEncoderShown + "-h -p -m m -v -V 5 " << true << "48 kbit/s"
                           << "5";
    QTest::newRow("Standard") << kStandard << kEncoderShown + "-h -p -m m -v -V 2 " << true << "48 kbit/s"
                              << "2";
    QTest::newRow("High") << kHigh << kEncoderShown + "-h -p -m m -v -V 0 " << true << "48 kbit/s"
                          << "0";
    QTest::newRow("Highest") << kHighest << kEncoderShown + "-h -p -m m -b 320 " << false << "320 kbit/s"
                             << "5";
}

// From controls a user set elsewhere (48 kbit/s, mono, filters off, CRC on,
// Min/Max): the preset sets bitrate, VBR and the coding switches, and keeps
// the channel mode and the header flags. The Standard row gives the command
// `vellomar --encode --preset standard` gives on the same settings.
void TestQualityList::aPresetSetsTheControlsAndTheShownCommand() {
    QFETCH(QString, preset);
    QFETCH(QString, command);
    QFETCH(bool, vbr);
    QFETCH(QString, bitrate);
    QFETCH(QString, quality);

    TFormMain& form = OpenWindow();
    Control<QComboBox>(form, "ComboBox_Bitrate")->setCurrentIndex(2);
    Control<QComboBox>(form, "ComboBox_Output")->setCurrentIndex(0);
    Control<QCheckBox>(form, "CheckBox_Filters")->setChecked(true);
    Control<QCheckBox>(form, "CheckBox_CRC")->setChecked(true);
    // VBR starts as the opposite of what the preset needs, so the later check cannot pass unless
    // the choice really switched it: for Highest it goes from on to off.
    Control<QCheckBox>(form, "CheckBox_VBR")->setChecked(!vbr);
    Control<QRadioButton>(form, "RadioButton_VBRMinMax")->setChecked(true);
    QCOMPARE(QualityList(form)->currentText(), kCustom);

    Choose(form, preset);
    QCOMPARE(QualityList(form)->currentText(), preset);
    QCOMPARE(Control<QCheckBox>(form, "CheckBox_VBR")->isChecked(), vbr);
    QCOMPARE(Control<QComboBox>(form, "ComboBox_Bitrate")->currentText(), bitrate);
    QCOMPARE(Control<QComboBox>(form, "ComboBox_VBRQuality")->currentText(), quality);
    QVERIFY(!Control<QCheckBox>(form, "CheckBox_Filters")->isChecked());
    QVERIFY(Control<QCheckBox>(form, "CheckBox_CRC")->isChecked());
    QCOMPARE(Control<QComboBox>(form, "ComboBox_Output")->currentText(), QStringLiteral("Mono"));
    // The rules ran: what the preset uses is enabled, the rest not.
    QCOMPARE(Control<QComboBox>(form, "ComboBox_Bitrate")->isEnabled(), !vbr);
    QCOMPARE(Control<QComboBox>(form, "ComboBox_VBRQuality")->isEnabled(), vbr);
    QVERIFY(!Control<QComboBox>(form, "ComboBox_MinVBR")->isEnabled());
    if (vbr)
        QVERIFY(Control<QRadioButton>(form, "RadioButton_QualitySwitch")->isChecked());

    const QString shown = ShownCommand(form);
    QVERIFY2(shown.startsWith(command + QStringLiteral("\"/music/Band - Song.wav\"")), qPrintable(shown));
}

void TestQualityList::aChangedControlShowsWhatTheControlsGive() {
    TFormMain& form = OpenWindow();
    Choose(form, kStandard);
    // Quality 3 fits no preset and 2 fits Standard again. The name is worked out from the control
    // values, so going back restores it without a new choice.
    Control<QComboBox>(form, "ComboBox_VBRQuality")->setCurrentIndex(3);
    QCOMPARE(QualityList(form)->currentText(), kCustom);
    Control<QComboBox>(form, "ComboBox_VBRQuality")->setCurrentIndex(2);
    QCOMPARE(QualityList(form)->currentText(), kStandard);

    Choose(form, kHigh);
    QTest::mouseClick(Control<QCheckBox>(form, "CheckBox_Filters"), Qt::LeftButton);
    QCOMPARE(QualityList(form)->currentText(), kCustom);

    // Choosing High again must also undo the Filters click, or the next step would start from
    // Custom and prove nothing.
    Choose(form, kHigh);
    QVERIFY(!Control<QCheckBox>(form, "CheckBox_Filters")->isChecked());
    QTest::mouseClick(Control<QRadioButton>(form, "RadioButton_VBRMinMax"), Qt::LeftButton);
    QCOMPARE(QualityList(form)->currentText(), kCustom);

    Choose(form, kDefault);
    Control<QComboBox>(form, "ComboBox_Bitrate")->setCurrentIndex(9);
    QCOMPARE(QualityList(form)->currentText(), kCustom);
    // Highest is not chosen from the list here: starting at Default, changing the bitrate to 320
    // gives the same values, and that is enough for its name to appear.
    Control<QComboBox>(form, "ComboBox_Bitrate")->setCurrentIndex(13); // 320 kbit/s
    QCOMPARE(QualityList(form)->currentText(), kHighest);

    // Not a quality control: the preset stays.
    QTest::mouseClick(Control<QCheckBox>(form, "CheckBox_DeleteWAVFile"), Qt::LeftButton);
    Control<QComboBox>(form, "ComboBox_Output")->setCurrentIndex(1);
    QCOMPARE(QualityList(form)->currentText(), kHighest);
}

void TestQualityList::customLeavesTheControlsAlone() {
    TFormMain& form = OpenWindow();
    Choose(form, kStandard);
    const vellomar::TEncodeSettings before = form.ReadSettings();
    Choose(form, kCustom);
    QCOMPARE(QualityList(form)->currentText(), kCustom);
    vellomar::TEncodeSettings after = form.ReadSettings();
    // The preset name is the one field meant to differ, so it is made equal before the whole
    // records are compared; a difference in another field still fails.
    after.QualityPreset = before.QualityPreset;
    QVERIFY(after == before);
}

void TestQualityList::restoreDefaultsShowsDefault() {
    TFormMain& form = OpenWindow();
    Choose(form, kHigh);
    // Restore Defaults keeps the VBR method, so Min/Max is still selected afterwards. The list
    // must show Default all the same, as the method does not count while VBR is off.
    QTest::mouseClick(Control<QRadioButton>(form, "RadioButton_VBRMinMax"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(form, "Button_RestoreDefaults"), Qt::LeftButton);
    QCOMPARE(QualityList(form)->currentText(), kDefault);
}

void TestQualityList::savedAndLoadedAgain() {
    {
        TFormMain& form = OpenWindow();
        Choose(form, kStandard);
        QTest::mouseClick(Control<QPushButton>(form, "Button_SaveSettings"), Qt::LeftButton);
    }
    const QByteArray saved = ReadBytes(m_path);
    // The file stores a short name, Standard, not the text shown in the list. The newline in the
    // search closes the value, so a longer name would not match.
    QVERIFY2(saved.contains("Quality Preset=Standard\n"), saved.constData());
    QVERIFY2(saved.contains("VBR=1\n") && saved.contains("VBR Quality=2\n"), saved.constData());
    m_windows.clear();

    TFormMain& again = OpenWindow();
    QCOMPARE(QualityList(again)->currentText(), kStandard);
    QVERIFY(Control<QCheckBox>(again, "CheckBox_VBR")->isChecked());
    QCOMPARE(Control<QComboBox>(again, "ComboBox_VBRQuality")->currentText(), QStringLiteral("2"));

    // "Custom" chosen on purpose comes back as "Custom".
    Choose(again, kCustom);
    QTest::mouseClick(Control<QPushButton>(again, "Button_SaveSettings"), Qt::LeftButton);
    m_windows.clear();
    // The controls still hold the values of Standard here, so the stored name decides: working it
    // out from the keys alone would show Standard.
    QCOMPARE(QualityList(OpenWindow())->currentText(), kCustom);
}

void TestQualityList::aFileNamesThePresetItsKeysGive_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("quality");
    // The name is written in small letters and is still recognised. No VBR keys are present, so
    // the preset supplies quality 0 itself.
    QTest::newRow("only a preset") << QByteArray("[Primary Settings]\nQuality Preset=high\n") << kHigh << "0";
    // High means quality 0 but the key says 4: the key wins, and the name gives way to Custom.
    QTest::newRow("a key edited by hand")
        << QByteArray("[Primary Settings]\nQuality Preset=High\n[VBR Settings]\nVBR=1\nVBR Quality=4\n")
        << kCustom << "4";
    // Without a stored name the keys are matched against the presets: VBR on with quality 2, and
    // the rest at defaults, is Standard.
    QTest::newRow("an older file") << QByteArray("[VBR Settings]\nVBR=1\nVBR Quality=2\n") << kStandard
                                   << "2";
}

void TestQualityList::aFileNamesThePresetItsKeysGive() {
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);
    QFETCH(QString, quality);
    QFile out(m_path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    out.close();
    TFormMain& form = OpenWindow();
    QCOMPARE(QualityList(form)->currentText(), shown);
    QCOMPARE(Control<QComboBox>(form, "ComboBox_VBRQuality")->currentText(), quality);
}

void TestQualityList::encoderSwitchesSayWhatTheyDo() {
    TFormMain& form = OpenWindow();
    // findChildren also searches below the direct children, so nested buttons need a tooltip too;
    // the object name in the message tells which one lacks it.
    for (const char* group : {"GroupBox_Settings2", "GroupBox_Settings3", "GroupBox_Settings4"})
        for (const QAbstractButton* button :
             Control<QGroupBox>(form, group)->findChildren<QAbstractButton*>())
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
    QVERIFY(!QualityList(form)->toolTip().isEmpty());
    // "Delete WAV File" says what must hold first.
    QVERIFY(Control<QCheckBox>(form, "CheckBox_DeleteWAVFile")->toolTip().contains(QStringLiteral("MP3")));
}

VELLOMAR_QTEST_MAIN(TestQualityList)
#include "test_quality_list.moc"
