/*
 * Checks the Settings page against its file and its settings record. Values go from the file into
 * the controls while a window is activated, come out through ReadSettings, and return to the file
 * through the save button; the tests compare them at these points. The tests share a fixture of a
 * temporary folder, dialogs that record message boxes instead of showing them, and the open
 * windows, built anew for each case. A stored file therefore has to be written before the window
 * is opened. Further cases cover unreadable and read-only files, enabled states, text limits and
 * Tab order.
 */
#include "AppInfo.h"
#include "ChangedSettings.h"
#include "CommandLine.h"
#include "FakeUserDialogs.h"
#include "FormControls.h"
#include "LineEnds.h"
#include "QtTestMain.h"
#include "SettingsFile.h"
#include "SettingsTable.h"
#include "TFormMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

using vellomar::TEncodeSettings;
using vellomar::TFormMain;
using vellomar::VBRMethodKind;
using vellomar::testing::FakeUserDialogs;
using Kind = FakeUserDialogs::Kind;

// Lets the record travel as a column of a _data function and through QFETCH, which pass values as
// meta types. The macro has to stand outside the namespaces and before the first use.
Q_DECLARE_METATYPE(vellomar::TEncodeSettings)

using vellomar::testing::ChangedSettings;

namespace {

const QString kSaved = QStringLiteral("Settings Saved!");

// The three rows of the VBR state table, as VBRStates() prints them.
const QString kVBROff = QStringLiteral("Bitrate=1 Quality=0 Min=0 Max=0 NoTag=0 QS=0 MinMax=0");
// Of the four lists, Quality Switch leaves just the quality list enabled, and Min/Max the two
// limits. In both states the bitrate list is disabled, while the tag flag and the two radio
// buttons are enabled.
const QString kVBRQualitySwitch = QStringLiteral("Bitrate=0 Quality=1 Min=0 Max=0 NoTag=1 QS=1 MinMax=1");
const QString kVBRMinMax = QStringLiteral("Bitrate=0 Quality=0 Min=1 Max=1 NoTag=1 QS=1 MinMax=1");

QString VBRStates(const QWidget& u) {
    const auto on = [](const QWidget* w) { return w->isEnabled() ? 1 : 0; };
    return QStringLiteral("Bitrate=%1 Quality=%2 Min=%3 Max=%4 NoTag=%5 QS=%6 MinMax=%7")
        .arg(on(Control<QComboBox>(u, "ComboBox_Bitrate")))
        .arg(on(Control<QComboBox>(u, "ComboBox_VBRQuality")))
        .arg(on(Control<QComboBox>(u, "ComboBox_MinVBR")))
        .arg(on(Control<QComboBox>(u, "ComboBox_MaxVBR")))
        .arg(on(Control<QCheckBox>(u, "CheckBox_NoVBRTag")))
        .arg(on(Control<QRadioButton>(u, "RadioButton_QualitySwitch")))
        .arg(on(Control<QRadioButton>(u, "RadioButton_VBRMinMax")));
}

// "name=0/1" for every control of the settings page.
QStringList EnabledStates(TFormMain& form) {
    QStringList states;
    // Names starting with qt_ belong to parts Qt makes inside its own controls, such as the line
    // edit of a spin box; these and unnamed widgets are left out. The sort afterwards makes the
    // lists of two windows comparable whatever order their children have.
    for (const QWidget* w : Control<QWidget>(form, "TabSheet_Settings")->findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            states << QStringLiteral("%1=%2").arg(w->objectName()).arg(w->isEnabled() ? 1 : 0);
    states.sort();
    return states;
}

// A readable dump of a record for failure messages: the keys a save writes.
QString Dump(const TEncodeSettings& s) {
    // The record is stored the way a save does it, so a failed compare shows which key differs. A
    // field that is not stored would not show here, which is why the tests compare the records
    // themselves as well.
    vellomar::IniDocument document;
    vellomar::StoreSettingsRecord(document, s);
    return QString::fromStdString(document.Text());
}

// What a user would do: every control set by hand, rules running as they go.
void SetControls(QWidget& u, const TEncodeSettings& s) {
    const auto q = [](const std::string& text) { return QString::fromStdString(text); };
    Control<QComboBox>(u, "ComboBox_Bitrate")->setCurrentIndex(s.Bitrate);
    Control<QComboBox>(u, "ComboBox_Output")->setCurrentIndex(s.Output);
    Control<QLabel>(u, "Label_Location")->setText(q(s.Location));
    Control<QLabel>(u, "Label_MP3Dir")->setText(q(s.MP3Dir));
    Control<QLabel>(u, "Label_WAVDir")->setText(q(s.WAVDir));
    Control<QCheckBox>(u, "CheckBox_ShowLAMEWindow")->setChecked(s.ShowLAMEWindow);
    Control<QSpinBox>(u, "SpinEdit_EncodesAtOnce")->setValue(s.EncodesAtOnce);
    Control<QCheckBox>(u, "CheckBox_KeepFolderStructure")->setChecked(s.KeepFolderStructure);
    Control<QCheckBox>(u, "CheckBox_SkipEncoded")->setChecked(s.SkipEncoded);
    Control<QLineEdit>(u, "Edit_OutputPattern")->setText(q(s.OutputPattern));
    Control<QCheckBox>(u, "CheckBox_ImprovedQuality")->setChecked(s.ImprovedQuality);
    Control<QCheckBox>(u, "CheckBox_PsychoAcoustics")->setChecked(s.PsychoAcoustics);
    Control<QCheckBox>(u, "CheckBox_CRC")->setChecked(s.CRC);
    Control<QCheckBox>(u, "CheckBox_Original")->setChecked(s.Original);
    Control<QCheckBox>(u, "CheckBox_Copyright")->setChecked(s.Copyright);
    Control<QCheckBox>(u, "CheckBox_DeleteWAVFile")->setChecked(s.DeleteWAVFile);
    Control<QCheckBox>(u, "CheckBox_Filters")->setChecked(s.Filters);
    Control<QCheckBox>(u, "CheckBox_ShortBlocks")->setChecked(s.ShortBlocks);
    Control<QCheckBox>(u, "CheckBox_ATHOnly")->setChecked(s.ATHOnly);
    Control<QCheckBox>(u, "CheckBox_BlockTypeControl")->setChecked(s.BlockTypeControl);
    Control<QCheckBox>(u, "CheckBox_Voice")->setChecked(s.Voice);
    Control<QCheckBox>(u, "CheckBox_SwapBytes")->setChecked(s.SwapBytes);
    Control<QCheckBox>(u, "CheckBox_BitReservoir")->setChecked(s.BitReservoir);
    Control<QCheckBox>(u, "CheckBox_Scalefac")->setChecked(s.Scalefac);
    Control<QCheckBox>(u, "CheckBox_SubBlock")->setChecked(s.SubBlock);
    Control<QCheckBox>(u, "CheckBox_VBR")->setChecked(s.VBR);
    (s.VBRMethod == VBRMethodKind::MinMax ? Control<QRadioButton>(u, "RadioButton_VBRMinMax")
                                          : Control<QRadioButton>(u, "RadioButton_QualitySwitch"))
        ->setChecked(true);
    Control<QComboBox>(u, "ComboBox_VBRQuality")->setCurrentIndex(s.VBRQuality);
    Control<QComboBox>(u, "ComboBox_MinVBR")->setCurrentIndex(s.MinVBR);
    Control<QComboBox>(u, "ComboBox_MaxVBR")->setCurrentIndex(s.MaxVBR);
    Control<QCheckBox>(u, "CheckBox_NoVBRTag")->setChecked(s.NoVBRTag);
    // The flag is set before its text, so that rules run by the flag cannot touch a text already
    // entered. A record with the flag on must have an empty title to come back equal.
    Control<QCheckBox>(u, "CheckBox_ID3TitleByFileName")->setChecked(s.ID3TitleByFileName);
    Control<QLineEdit>(u, "Edit_ID3Title")->setText(q(s.ID3Title));
    Control<QCheckBox>(u, "CheckBox_ID3ArtistByFileName")->setChecked(s.ID3ArtistByFileName);
    Control<QLineEdit>(u, "Edit_ID3Artist")->setText(q(s.ID3Artist));
    Control<QLineEdit>(u, "Edit_ID3Album")->setText(q(s.ID3Album));
    Control<QLineEdit>(u, "Edit_ID3Year")->setText(q(s.ID3Year));
    Control<QLineEdit>(u, "Edit_ID3Comment")->setText(q(s.ID3Comment));
    Control<QComboBox>(u, "ComboBox_ID3Genre")->setCurrentIndex(s.ID3Genre);
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the whole text was taken. The file closes as the function returns, so a window
// opened next reads it complete.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The defaults as a start without settings shows them: the encoder the
// system has on its PATH (if any) in place of no encoder.
TEncodeSettings ShownDefaults() {
    TEncodeSettings s;
    // findExecutable gives an empty string when the PATH has no encoder, which leaves Location
    // empty; the expected record thus fits machines with and without one. The name is passed with
    // its length, so it need not end in a null character.
    s.Location =
        QStandardPaths::findExecutable(QString::fromUtf8(vellomar::kEncoderFileName.data(),
                                                         qsizetype(vellomar::kEncoderFileName.size())))
            .toStdString();
    return s;
}

// Widgets in reading order: rows top to bottom (tops within a few pixels
// make one row), each row left to right.
QList<QWidget*> InReadingOrder(QList<QWidget*> widgets) {
    std::sort(widgets.begin(), widgets.end(),
              [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    QList<QWidget*> ordered;
    for (qsizetype row = 0; row < widgets.size();) {
        qsizetype end = row;
        // The distance is taken from the first widget of the row, not from the neighbour: tops 10,
        // 16 and 20 give a row of 10 and 16, and 20 starts the next, being 10 away from the first.
        // The first widget is 0 away from itself, so each pass takes at least one and the loop
        // ends.
        while (end < widgets.size() && widgets[end]->y() - widgets[row]->y() <= 8)
            ++end;
        QList<QWidget*> line = widgets.mid(row, end - row);
        std::sort(line.begin(), line.end(),
                  [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        ordered += line;
        row = end;
    }
    return ordered;
}

bool TakesTab(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->objectName().isEmpty() &&
           !widget->objectName().startsWith(QLatin1String("qt_"));
}

// The named control a focused widget belongs to (a spin box's line edit).
QString ControlName(const QWidget* widget, const QWidget* page) {
    // Climbs until it meets a widget that counts as a stop, or a direct child of the page. The
    // inner line edit of a spin box has a qt_ name and is refused, so its parent, say
    // SpinEdit_EncodesAtOnce, gives the name. Without a widget the result is empty.
    while (widget && widget->parentWidget() != page && !TakesTab(widget))
        widget = widget->parentWidget();
    return widget ? widget->objectName() : QString();
}

} // namespace

class TestSettingsWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everySettingHasItsControl();
    void noFileGivesDefaults();
    void genreIsSaved_data();
    void genreIsSaved();
    void tagFieldsFollowTheirFlags_data();
    void tagFieldsFollowTheirFlags();
    void storedBitrate_data();
    void storedBitrate();
    void vbrGroup_data();
    void vbrGroup();
    void storedEncodesAtOnce_data();
    void storedEncodesAtOnce();
    void saveThenLoadGivesEveryValueBack_data();
    void saveThenLoadGivesEveryValueBack();
    void restoreDefaultsLeavesTheFileAlone();
    void readOnlyFileIsNotSaved();
    void unreadableFileStartsWithDefaults();
    void longLoadedTagsAreKeptWholeAndLimitOnlyTyping();
    void tabOrderFollowsTheLayout();
    void fileInASystemFolderIsReadButNotWritten();

private:
    // A new window on the test's settings file, shown and past its activation.
    TFormMain& OpenWindow();
    bool WriteSettings(const QByteArray& text) { return WriteBytes(m_path, text); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<FakeUserDialogs> m_dialogs;
    // Several windows can be open at once, and each lives on the heap, so references from
    // OpenWindow stay valid while the vector grows.
    std::vector<std::unique_ptr<TFormMain>> m_windows;
};

void TestSettingsWindow::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("SETTINGS.INI"));
    m_dialogs = std::make_unique<FakeUserDialogs>();
}

void TestSettingsWindow::cleanup() {
    m_windows.clear();
    m_dialogs.reset();
    // On Windows a read-only file cannot be deleted, so the write right is given back before the
    // folder removes itself. The result is ignored because some tests leave no file at this path.
    if (m_dir) // a test may have made the file read-only
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    m_dir.reset();
}

TFormMain& TestSettingsWindow::OpenWindow() {
    auto& form = m_windows.emplace_back(std::make_unique<TFormMain>(m_dialogs.get()));
    // Before show: the activation that loads the file follows the first show.
    form->SetSettingsFilePath(m_path);
    form->show();
    TFormMain* shown = form.get();
    // As QVERIFY returns no value, it does not fit a function returning a reference. After 5000 ms
    // without activation the failure is noted and the window is returned regardless.
    QTest::qVerify(QTest::qWaitFor([shown] { return shown->Activated(); }, 5000), "Activated()", "", __FILE__,
                   __LINE__);
    return *form;
}

// The table drives every load, save and restore: a row naming a control the
// window lacks, or one of another kind, would break them all.
void TestSettingsWindow::everySettingHasItsControl() {
    using vellomar::SettingKind;
    const TFormMain form(m_dialogs.get());
    QStringList bound;
    for (const vellomar::SettingBinding& row : vellomar::SettingsTable()) {
        const char* kind = row.Kind == SettingKind::ListRow || row.Kind == SettingKind::Preset ? "QComboBox"
                           : row.Kind == SettingKind::Number ? "QSpinBox"
                           : row.Kind == SettingKind::Flag   ? "QCheckBox"
                           : row.Kind == SettingKind::Method ? "QRadioButton"
                           : row.Kind == SettingKind::Path   ? "QLabel"
                                                             : "QLineEdit";
        const QWidget* control = form.findChild<QWidget*>(QString::fromLatin1(row.Control));
        QVERIFY2(control && control->inherits(kind), row.Control);
        // Two rows on one control would write two settings from the same value and load them over
        // each other.
        QVERIFY2(!bound.contains(QString::fromLatin1(row.Control)), row.Control);
        bound << QString::fromLatin1(row.Control);
    }
    // A table row names one control, but the method is shown by two radio buttons, so the second
    // has a constant of its own and is looked up apart from the table.
    const QWidget* qualitySwitch =
        form.findChild<QRadioButton*>(QString::fromLatin1(vellomar::kQualitySwitchControl));
    QVERIFY(qualitySwitch);
}

void TestSettingsWindow::noFileGivesDefaults() {
    TFormMain& form = OpenWindow();
    const QWidget& u = form;

    QCOMPARE(Dump(form.ReadSettings()), Dump(ShownDefaults()));
    QVERIFY(form.ReadSettings() == ShownDefaults());
    QVERIFY(Control<QRadioButton>(u, "RadioButton_QualitySwitch")->isChecked());
    QCOMPARE(Control<QComboBox>(u, "ComboBox_ID3Genre")->currentIndex(), -1);
    QCOMPARE(Control<QComboBox>(u, "ComboBox_Bitrate")->currentText(), QStringLiteral("128 kbit/s"));
    QCOMPARE(Control<QComboBox>(u, "ComboBox_Output")->currentText(), QStringLiteral("Joint Stereo"));
    QCOMPARE(VBRStates(u), kVBROff);
    QVERIFY(!Control<QLineEdit>(u, "Edit_ID3Title")->isEnabled());
    QVERIFY(!Control<QLineEdit>(u, "Edit_ID3Artist")->isEnabled());
    QVERIFY(m_dialogs->boxes.isEmpty());
    QVERIFY(!QFile::exists(m_path)); // loading never creates the file
}

void TestSettingsWindow::genreIsSaved_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("Blues") << 0 << QByteArray("Genre=0");
    // No selection is a value in its own right and has to be written as -1, not left out or turned
    // into 0, which is Blues.
    QTest::newRow("no selection") << -1 << QByteArray("Genre=-1");
    QTest::newRow("---") << 147 << QByteArray("Genre=147");
}

void TestSettingsWindow::genreIsSaved() {
    QFETCH(int, row);
    QFETCH(QByteArray, line);

    TFormMain& form = OpenWindow();
    Control<QComboBox>(form, "ComboBox_ID3Genre")->setCurrentIndex(row);
    Control<QPushButton>(form, "Button_SaveSettings")->click();

    QCOMPARE(m_dialogs->boxes, (QList<FakeUserDialogs::Box>{{Kind::Information, kSaved}}));
    // Whole lines are compared, so a search for Genre=1 could not be met by Genre=147. The count
    // then makes sure the same line is not stored twice.
    const QList<QByteArray> lines = vellomar::testing::WithNewlineEnds(ReadBytes(m_path)).split('\n');
    QVERIFY2(lines.contains(line), ReadBytes(m_path).constData());
    QCOMPARE(lines.count(line), 1);
}

void TestSettingsWindow::tagFieldsFollowTheirFlags_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<bool>("titleFlag");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("artistFlag");
    QTest::addColumn<QString>("artist");

    QTest::newRow("fixed title") << QByteArray("Title By Filename=0\nTitle=Intro\n") << false << "Intro"
                                 << true << "";
    QTest::newRow("written with a small b")
        << QByteArray("Title by Filename=0\nTitle=Intro\n") << false << "Intro" << true << "";
    // The two fields take opposite ways in one file, which shows that a flag governs just its own
    // text.
    QTest::newRow("title by file name ignores the stored title")
        << QByteArray("Title By Filename=1\nTitle=Intro\nArtist By Filename=0\nArtist=Band\n") << true << ""
        << false << "Band";
}

void TestSettingsWindow::tagFieldsFollowTheirFlags() {
    QFETCH(QByteArray, section);
    QFETCH(bool, titleFlag);
    QFETCH(QString, title);
    QFETCH(bool, artistFlag);
    QFETCH(QString, artist);

    QVERIFY(WriteSettings("[ID3 Tag Settings]\n" + section));
    TFormMain& form = OpenWindow();
    const QWidget& u = form;

    QCOMPARE(Control<QCheckBox>(u, "CheckBox_ID3TitleByFileName")->isChecked(), titleFlag);
    QCOMPARE(Control<QLineEdit>(u, "Edit_ID3Title")->isEnabled(), !titleFlag);
    QCOMPARE(Control<QLineEdit>(u, "Edit_ID3Title")->text(), title);
    QCOMPARE(Control<QCheckBox>(u, "CheckBox_ID3ArtistByFileName")->isChecked(), artistFlag);
    QCOMPARE(Control<QLineEdit>(u, "Edit_ID3Artist")->isEnabled(), !artistFlag);
    QCOMPARE(Control<QLineEdit>(u, "Edit_ID3Artist")->text(), artist);
    QVERIFY(m_dialogs->boxes.isEmpty());
}

void TestSettingsWindow::storedBitrate_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("commandEnd");
    // 0x0A is 10 and $D is 13, the rows that hold 192 and 320 kbit/s. A text that is no number
    // falls back to the default row 8, 128 kbit/s.
    QTest::newRow("hexadecimal") << QByteArray("0x0A") << 10 << " -b 192";
    QTest::newRow("dollar hexadecimal") << QByteArray("$D") << 13 << " -b 320";
    QTest::newRow("not a number") << QByteArray("abc") << 8 << " -b 128";
    // A number is not replaced by the default when no row fits: 20 gives -1, no selection, and the
    // command then has -b with nothing after it.
    QTest::newRow("outside the list") << QByteArray("20") << -1 << " -b ";
    QTest::newRow("negative") << QByteArray("-1") << -1 << " -b ";
}

void TestSettingsWindow::storedBitrate() {
    QFETCH(QByteArray, value);
    QFETCH(int, row);
    QFETCH(QString, commandEnd);

    QVERIFY(WriteSettings("[Primary Settings]\nBitrate=" + value + "\n"));
    TFormMain& form = OpenWindow();

    QCOMPARE(Control<QComboBox>(form, "ComboBox_Bitrate")->currentIndex(), row);
    const QString command = QString::fromStdString(vellomar::BuildBaseCommand(form.ReadSettings()).Text());
    QVERIFY2(command.endsWith(commandEnd), qPrintable(command));
    QVERIFY(m_dialogs->boxes.isEmpty());
}

void TestSettingsWindow::storedEncodesAtOnce_data() {
    // The upper limit depends on the machine, so it is asked for here and the rows are built
    // around it. On 8 processors, 99 is brought down to 8; 0 and a text that is no number become
    // 1.
    const int most = vellomar::MaxEncodesAtOnce();
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("shown");
    QTest::newRow("one") << QByteArray("1") << 1;
    QTest::newRow("every processor") << QByteArray::number(most) << most;
    QTest::newRow("more than processors") << QByteArray("99") << most;
    QTest::newRow("zero") << QByteArray("0") << 1;
    QTest::newRow("not a number") << QByteArray("many") << 1;
}

void TestSettingsWindow::storedEncodesAtOnce() {
    QFETCH(QByteArray, value);
    QFETCH(int, shown);

    QVERIFY(WriteSettings("[Primary Settings]\nEncodes At Once=" + value + "\n"));
    TFormMain& form = OpenWindow();
    const QSpinBox* spin = Control<QSpinBox>(form, "SpinEdit_EncodesAtOnce");

    QCOMPARE(spin->minimum(), 1);
    // Worked out again instead of calling MaxEncodesAtOnce, so the limit itself is tested: 4
    // threads give 4, 64 give 16, and a count below 1 would be taken as 1.
    QCOMPARE(spin->maximum(), std::min(std::max(1, QThread::idealThreadCount()), 16));
    QCOMPARE(spin->value(), shown);
    QCOMPARE(form.ReadSettings().EncodesAtOnce, shown);
    QVERIFY(m_dialogs->boxes.isEmpty());
}

void TestSettingsWindow::vbrGroup_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<bool>("minMax"); // which radio button is checked
    QTest::addColumn<QString>("states");

    // The stored values are the same in the four rows, so a difference in the outcome comes from
    // the VBR and Method keys alone. The three list values differ from one another, so swapped
    // lists would be noticed.
    const QByteArray rows = "VBR Quality=2\nMin Bitrate=3\nMax Bitrate=12\nXing VBR Tag=0\n";
    QTest::newRow("VBR, Min/Max") << "VBR=1\nMethod=1\n" + rows << true << kVBRMinMax;
    QTest::newRow("VBR, Quality Switch") << "VBR=1\nMethod=0\n" + rows << false << kVBRQualitySwitch;
    QTest::newRow("no VBR, Min/Max") << "VBR=0\nMethod=1\n" + rows << true << kVBROff;
    QTest::newRow("no VBR, Quality Switch") << "VBR=0\nMethod=0\n" + rows << false << kVBROff;
}

void TestSettingsWindow::vbrGroup() {
    QFETCH(QByteArray, section);
    QFETCH(bool, minMax);
    QFETCH(QString, states);

    QVERIFY(WriteSettings("[VBR Settings]\n" + section));
    TFormMain& form = OpenWindow();
    const QWidget& u = form;

    QCOMPARE(Control<QRadioButton>(u, "RadioButton_VBRMinMax")->isChecked(), minMax);
    QCOMPARE(Control<QRadioButton>(u, "RadioButton_QualitySwitch")->isChecked(), !minMax);
    // The lists hold the stored rows even when the method or VBR disables them, so turning VBR on
    // later finds the values ready.
    QCOMPARE(Control<QComboBox>(u, "ComboBox_VBRQuality")->currentIndex(), 2);
    QCOMPARE(Control<QComboBox>(u, "ComboBox_MinVBR")->currentIndex(), 3);
    QCOMPARE(Control<QComboBox>(u, "ComboBox_MaxVBR")->currentIndex(), 12);
    // The key has the opposite sense of the check box: Xing VBR Tag=0 means no tag, so the box is
    // checked.
    QVERIFY(Control<QCheckBox>(u, "CheckBox_NoVBRTag")->isChecked());
    QCOMPARE(VBRStates(u), states);
}

void TestSettingsWindow::saveThenLoadGivesEveryValueBack_data() {
    QTest::addColumn<TEncodeSettings>("settings");
    QTest::newRow("everything changed, Min/Max") << ChangedSettings();

    TEncodeSettings qualitySwitch = ChangedSettings();
    qualitySwitch.VBRMethod = VBRMethodKind::QualitySwitch;
    qualitySwitch.ID3TitleByFileName = true; // the title field's text is not stored then
    // Without this the record would hold a title that the loaded window shows as empty, and the
    // compare would fail.
    qualitySwitch.ID3Title.clear();
    QTest::newRow("Quality Switch, title by file name") << qualitySwitch;
}

void TestSettingsWindow::saveThenLoadGivesEveryValueBack() {
    QFETCH(TEncodeSettings, settings);

    TFormMain& first = OpenWindow();
    SetControls(first, settings);
    // Checked before the save, so that a value lost between record and controls is not blamed on
    // the file.
    QCOMPARE(Dump(first.ReadSettings()), Dump(settings));
    QVERIFY(first.ReadSettings() == settings);
    Control<QPushButton>(first, "Button_SaveSettings")->click();
    QCOMPARE(m_dialogs->boxes, (QList<FakeUserDialogs::Box>{{Kind::Information, kSaved}}));

    TFormMain& second = OpenWindow();
    QCOMPARE(Dump(second.ReadSettings()), Dump(settings));
    QVERIFY(second.ReadSettings() == settings);
    QCOMPARE(EnabledStates(second), EnabledStates(first));
    // Both data rows have VBR on, so the method alone decides which state is expected.
    QCOMPARE(VBRStates(second), settings.VBRMethod == VBRMethodKind::MinMax ? kVBRMinMax : kVBRQualitySwitch);
    QCOMPARE(m_dialogs->boxes.size(), 1);
}

void TestSettingsWindow::restoreDefaultsLeavesTheFileAlone() {
    QVERIFY(vellomar::SaveSettingsFile(QFileInfo(m_path).filesystemFilePath(), ChangedSettings()).Ok);
    const QByteArray stored = ReadBytes(m_path);
    TFormMain& form = OpenWindow();
    QVERIFY(form.ReadSettings() == ChangedSettings());
    const QWidget& u = form;

    Control<QPushButton>(u, "Button_RestoreDefaults")->click();

    QCOMPARE(Control<QSpinBox>(u, "SpinEdit_EncodesAtOnce")->value(), 1);
    // A plain record, not ShownDefaults: restoring leaves Location empty and does not look for an
    // encoder on the PATH. TEncodeSettings starts with the other method, so Min/Max is set by
    // hand.
    TEncodeSettings expected; // the method is kept
    expected.VBRMethod = VBRMethodKind::MinMax;
    QCOMPARE(Dump(form.ReadSettings()), Dump(expected));
    QVERIFY(form.ReadSettings() == expected);
    QVERIFY(Control<QRadioButton>(u, "RadioButton_VBRMinMax")->isChecked());
    QVERIFY(!Control<QRadioButton>(u, "RadioButton_QualitySwitch")->isChecked());
    QCOMPARE(VBRStates(u), kVBROff);
    QVERIFY(!Control<QLineEdit>(u, "Edit_ID3Title")->isEnabled());
    QVERIFY(!Control<QLineEdit>(u, "Edit_ID3Artist")->isEnabled());
    QVERIFY(Control<QLabel>(u, "Label_WAVDir")->text().isEmpty());
    QCOMPARE(ReadBytes(m_path), stored);
    QVERIFY(m_dialogs->boxes.isEmpty());
}

void TestSettingsWindow::readOnlyFileIsNotSaved() {
    const QByteArray stored = "[Primary Settings]\r\nBitrate=3\r\n; kept\r\n";
    QVERIFY(WriteSettings(stored));
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    TFormMain& form = OpenWindow();
    QCOMPARE(Control<QComboBox>(form, "ComboBox_Bitrate")->currentIndex(), 3);

    // The bitrate is moved from 3 to 0, so a save that got through would change the file.
    Control<QComboBox>(form, "ComboBox_Bitrate")->setCurrentIndex(0);
    Control<QPushButton>(form, "Button_SaveSettings")->click();

    QCOMPARE(m_dialogs->boxes.size(), 1);
    QCOMPARE(m_dialogs->boxes[0].kind, Kind::Error);
    QVERIFY2(m_dialogs->boxes[0].text.contains(m_path), qPrintable(m_dialogs->boxes[0].text));
    QCOMPARE(ReadBytes(m_path), stored);
    // Hidden files are listed too: the failed save may not leave a helper file beside the
    // original.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"SETTINGS.INI"});
}

void TestSettingsWindow::unreadableFileStartsWithDefaults() {
    // The path exists but cannot be opened as a file. This is told apart from a missing file,
    // which gives the defaults without a box.
    QVERIFY(QDir().mkpath(m_path)); // a folder where the file should be
    TFormMain& form = OpenWindow();
    const QWidget& u = form;

    QCOMPARE(m_dialogs->boxes.size(), 1);
    QCOMPARE(m_dialogs->boxes[0].kind, Kind::Error);
    QVERIFY2(m_dialogs->boxes[0].text.contains(m_path), qPrintable(m_dialogs->boxes[0].text));
    QVERIFY(form.ReadSettings() == ShownDefaults());
    QCOMPARE(VBRStates(u), kVBROff);
    QVERIFY(!Control<QLineEdit>(u, "Edit_ID3Title")->isEnabled());

    // Saving over it fails as well, and says so.
    Control<QPushButton>(u, "Button_SaveSettings")->click();
    QCOMPARE(m_dialogs->boxes.size(), 2);
    QCOMPARE(m_dialogs->boxes[1].kind, Kind::Error);
    QVERIFY(QFileInfo(m_path).isDir());
}

// Tab walks the Settings page as it reads: group by group, top to bottom
// and left to right, and within each group the same way.
void TestSettingsWindow::tabOrderFollowsTheLayout() {
    TFormMain& form = OpenWindow();
    // Keyboard focus goes to the active window, and the page has to be the current one before its
    // controls can take it.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* pages = Control<QTabWidget>(form, "PageControl");
    QWidget* page = Control<QWidget>(form, "TabSheet_Settings");
    pages->setCurrentWidget(page);
    QStringList expected;
    QList<QWidget*> parts;
    // Direct children only: controls inside a group are added with their group, so that they stay
    // together in the expected order.
    for (QObject* child : page->children())
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget && (TakesTab(widget) || qobject_cast<QGroupBox*>(widget)))
            parts << widget;
    for (QWidget* part : InReadingOrder(parts)) {
        if (!qobject_cast<QGroupBox*>(part)) {
            expected << part->objectName();
            continue;
        }
        QList<QWidget*> controls;
        for (QObject* child : part->children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && TakesTab(widget))
                controls << widget;
        for (const QWidget* control : InReadingOrder(controls))
            expected << control->objectName();
    }
    // Every control takes part, whatever the rules switched off.
    for (QWidget* control : page->findChildren<QWidget*>())
        control->setEnabled(true);

    // The focus chain holds every control in that order.
    QWidget* first = Control<QWidget>(form, qPrintable(expected.first()));
    QStringList chain;
    // The chain is a ring through the whole window and also holds widgets outside this page and
    // inner parts of controls, which the condition below skips. The walk stops when enough names
    // are found.
    for (QWidget* w = first; chain.size() < expected.size(); w = w->nextInFocusChain()) {
        if (w->parentWidget() && page->isAncestorOf(w) && TakesTab(w))
            chain << w->objectName();
        // Back at the start: without this a missing control would keep the count too low and the
        // loop would never end.
        if (w->nextInFocusChain() == first)
            break;
    }
    QCOMPARE(chain, expected);

    // Tab follows it; of a group of radio buttons only the checked one takes a stop.
    QStringList stops;
    for (const QString& name : expected) {
        const auto* radio = qobject_cast<const QRadioButton*>(Control<QWidget>(form, qPrintable(name)));
        if (!radio || radio->isChecked() || !radio->autoExclusive())
            stops << name;
    }
    first->setFocus(Qt::TabFocusReason);
    QStringList visited;
    // The name is noted before Tab is pressed, so the first entry is the control focused above.
    // The press after the last stop leads out of the list and is not recorded.
    for (qsizetype i = 0; i < stops.size(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        visited << ControlName(focused, page);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(visited, stops);
}

// An older version's file beside an installed program: its values come in,
// and "Save Settings" writes the user's own file, leaving it as it was.
void TestSettingsWindow::fileInASystemFolderIsReadButNotWritten() {
    const QString old = m_dir->filePath(QStringLiteral("usr/bin/SETTINGS.INI"));
    const QString mine = m_dir->filePath(QStringLiteral("home/.config/vellomar/SETTINGS.INI"));
    // Just the old file's folder is made; the folder for the new one does not exist, so the save
    // has to create it.
    QVERIFY(QDir().mkpath(QFileInfo(old).path()));
    const QByteArray oldText = "[Primary Settings]\r\nBitrate=3\r\n";
    QVERIFY(WriteBytes(old, oldText));
    // OpenWindow gives a window a single path, so the window is made by hand here: the first path
    // is read, the second is written.
    auto& form = m_windows.emplace_back(std::make_unique<TFormMain>(m_dialogs.get()));
    form->SetSettingsFilePaths(old, mine);
    form->show();
    QVERIFY(QTest::qWaitFor([&] { return form->Activated(); }, 5000));
    QCOMPARE(Control<QComboBox>(*form, "ComboBox_Bitrate")->currentIndex(), 3);

    Control<QComboBox>(*form, "ComboBox_Bitrate")->setCurrentIndex(5);
    QTest::mouseClick(Control<QPushButton>(*form, "Button_SaveSettings"), Qt::LeftButton);

    QCOMPARE(m_dialogs->boxes, (QList<FakeUserDialogs::Box>{{Kind::Information, kSaved}}));
    QFile oldFile(old);
    QVERIFY(oldFile.open(QIODevice::ReadOnly));
    QCOMPARE(oldFile.readAll(), oldText);
    QFile mineFile(mine);
    QVERIFY(mineFile.open(QIODevice::ReadOnly));
    QVERIFY(mineFile.readAll().contains("Bitrate=5"));
}

VELLOMAR_QTEST_MAIN(TestSettingsWindow)

void TestSettingsWindow::longLoadedTagsAreKeptWholeAndLimitOnlyTyping() {
    // The title has 53 characters, while typing stops at 30. QLineEdit cuts a text set by code at
    // its maximum length, so a fixed limit of 30 would lose the end of this one.
    const QString title = QStringLiteral("A title that is clearly longer than thirty characters");
    QVERIFY(WriteSettings("[ID3 Tag Settings]\nTitle By Filename=0\nTitle=" + title.toUtf8() +
                          "\nYear=2000-2001\nComment=short\n"));
    TFormMain& form = OpenWindow();
    QWidget& u = form;

    // The limits are for typing: what the file holds reaches the command line and the next save whole.
    QCOMPARE(Control<QLineEdit>(u, "Edit_ID3Title")->text(), title);
    QCOMPARE(Control<QLineEdit>(u, "Edit_ID3Year")->text(), QStringLiteral("2000-2001"));
    QCOMPARE(form.ReadSettings().ID3Title, title.toStdString());
    form.Button_SaveSettingsClick();
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY2(saved.contains("Title=" + title.toUtf8() + "\n"), saved.constData());
    QVERIFY2(saved.contains("Year=2000-2001\n"), saved.constData());

    // Typing cannot make a long text longer, and the limit is back once the text fits.
    Control<QLineEdit>(u, "Edit_ID3Title")->setFocus();
    // The cursor is moved to the end without selecting, since typed letters would replace a
    // selection and the text could then change.
    Control<QLineEdit>(u, "Edit_ID3Title")->end(false);
    QTest::keyClicks(Control<QLineEdit>(u, "Edit_ID3Title"), QStringLiteral("xyz"));
    QCOMPARE(Control<QLineEdit>(u, "Edit_ID3Title")->text(), title);
    // Emptying the field ends the exception for the long text: of 40 letters typed, 30 stay.
    Control<QLineEdit>(u, "Edit_ID3Title")->selectAll();
    QTest::keyClick(Control<QLineEdit>(u, "Edit_ID3Title"), Qt::Key_Backspace);
    QTest::keyClicks(Control<QLineEdit>(u, "Edit_ID3Title"), QString(40, u'a'));
    QCOMPARE(Control<QLineEdit>(u, "Edit_ID3Title")->text(), QString(30, u'a'));
    // The loaded text counts towards the limit: "short" has 5 letters, so 25 of the 40 typed fit.
    QTest::keyClicks(Control<QLineEdit>(u, "Edit_ID3Comment"), QString(40, u'b'));
    QCOMPARE(Control<QLineEdit>(u, "Edit_ID3Comment")->text(), QStringLiteral("short") + QString(25, u'b'));
}

#include "test_settings_window.moc"
