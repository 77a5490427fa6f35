/*
 * Drives the main window through its own widgets and checks what a user would find afterwards: the
 * two lists, the gauge, the message boxes, the report and the files on disk. The form, the fake
 * dialogs and the working folder come from the base class and are shared by the helpers and the
 * tests. Press() clicks the start button and comes back only when the whole run is over, so
 * whatever must happen during a run is arranged before it, as a timer, a handler on the fake
 * dialogs or FAKE_LAME_ environment variables that steer the fake encoder. Those variables belong
 * to the test process, so the tests remove them once their runs are done.
 */
#include "AppInfo.h"
#include "CaptionFit.h"
#include "CaptionSpace.h"
#include "ChildProcesses.h"
#include "EncoderOutputWindow.h"
#include "FormControls.h"
#include "NameClaim.h"
#include "OutputTemporaries.h"
#include "QtTestMain.h"
#include "QueueRowLook.h"
#include "ReportWindow.h"
#include "RunController.h"
#include "RunInputGuard.h"
#include "ShownFormTest.h"
#include "NamePattern.h"
#include "TFormMain.h"
#include "UnchosenEnds.h"
#include "WavHeaderEdits.h"
#include "WavWriter.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>
#ifndef _WIN32
#include <unistd.h>
#endif

using vellomar::TFormMain;
using vellomar::testing::FakeUserDialogs;
using Kind = FakeUserDialogs::Kind;
using vellomar::testing::CaptionAt;
using vellomar::testing::CaptionSpace;
using vellomar::testing::ShowsPath;
using vellomar::testing::TextOf;

namespace {

// Lets the fake encoders in "gate" mode finish: the gate must hold something.
void OpenGate(const QString& gate) {
    // The text is buffered and reaches the disk when the local QFile closes on return, so the file
    // may exist for a moment while it is still empty. If it cannot be opened, the gate stays shut
    // without a message. Calling this again only writes the same text anew.
    QFile file(gate);
    if (file.open(QIODevice::WriteOnly))
        file.write("open");
}

// These three texts are compared whole with what the fake dialogs recorded, so a change to the
// program's wording has to be made here as well. The last one also serves as the beginning of a
// longer notice in the test that skips files already encoded.
const QString kLocationError = QStringLiteral("You have to specify the location of LAME.EXE!");
const QString kEmptyQueueError = QStringLiteral("D\u00B4Oh! You have to select a WAV file first!");
const QString kFinished = QStringLiteral("Finished encoding of the selected WAV files!");

// The path comes from the environment the test is started in and is empty when the variable is not
// set. startButtonChecks() insists on a value first, because without one its empty queue row would
// meet the complaint about the encoder's location instead.
QString FakeLame() {
    return qEnvironmentVariable("VELLOMAR_FAKE_LAME");
}

// The cast gives null for anything that is not a label, which then counts as not centred. Only the
// horizontal bit is tested, so a label that is centred both ways matches too.
bool IsCentredLabel(const QWidget* widget) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    return label && (label->alignment() & Qt::AlignHCenter);
}

// The texts are copied in row order, so comparing the result with a list checks order as well as
// content. A test that does not care about the order sorts the copy, and the widget stays as it
// was.
QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// One row of the expected layout. controls() checks each row against the real widget, and the
// tests for captions and for the added controls use the same rows as a map of the places already
// taken.
struct ControlRow {
    // The widget's objectName. It doubles as the data tag of the row, through which controls()
    // finds the widget, so it must be unique in the table.
    const char* name;
    // The exact class the meta-object reports, namespace included, not merely a base class. The
    // hyperlink is therefore listed as vellomar::LinkLabel although it can be used as a QLabel.
    const char* className;
    // The objectName of the direct parent, which is also the widget that the place is measured
    // from.
    const char* parent;
    // Left, top, width and height in the parent's coordinates. The bitrate list at 124, 16 inside
    // a group at 4, 0 thus lies at 128, 16 on the settings page.
    QRect place;
    const char* text; // nullptr: the control has no caption
};

// Every control of the three pages, where it sits and what it says.
const ControlRow kControls[] = {
    {"Label_WAV", "QLabel", "TabSheet_Main", {8, 20, 146, 16}, "WAV file(s) to encode"},
    {"ListBox_WAVFiles", "vellomar::PacedListWidget", "TabSheet_Main", {4, 44, 549, 125}, nullptr},
    {"SpinButton", "vellomar::TSpinButton", "TabSheet_Main", {560, 44, 20, 125}, nullptr},
    {"Label_MP3", "QLabel", "TabSheet_Main", {4, 208, 131, 16}, "Encoded MP3 file(s)"},
    {"ListBox_MP3Files", "vellomar::PacedListWidget", "TabSheet_Main", {4, 232, 573, 125}, nullptr},
    {"Label_Progress", "QLabel", "TabSheet_Main", {4, 384, 56, 16}, "Progress"},
    {"Gauge", "QProgressBar", "TabSheet_Main", {4, 408, 573, 41}, nullptr},
    {"Button_AddWAV", "QPushButton", "TabSheet_Main", {4, 456, 181, 41}, "Add WAV file(s)"},
    {"Button_RemoveWAV", "QPushButton", "TabSheet_Main", {396, 456, 181, 41}, "Remove selected WAV file"},
    {"Button_LAMEem", "QPushButton", "TabSheet_Main", {4, 500, 181, 41}, "LAME `em!!"},
    {"Button_Switch", "QPushButton", "TabSheet_Main", {396, 500, 181, 41}, "Switch LAME/Parameters"},

    {"GroupBox_Settings1", "QGroupBox", "TabSheet_Settings", {4, 0, 233, 241}, "Primary Settings"},
    {"Label_Bitrate", "QLabel", "GroupBox_Settings1", {4, 20, 44, 16}, "Bitrate"},
    {"ComboBox_Bitrate", "QComboBox", "GroupBox_Settings1", {124, 16, 105, 24}, nullptr},
    {"Label_Output", "QLabel", "GroupBox_Settings1", {4, 56, 46, 16}, "Output"},
    {"ComboBox_Output", "QComboBox", "GroupBox_Settings1", {92, 52, 137, 24}, nullptr},
    {"Label_LocationLAME", "QLabel", "GroupBox_Settings1", {4, 84, 144, 16}, "Location of LAME.EXE"},
    {"Button_BrowseLAME", "QPushButton", "GroupBox_Settings1", {170, 80, 55, 25}, "Browse"},
    {"Label_Location", "QLabel", "GroupBox_Settings1", {4, 104, 161, 16}, ""},
    {"Label_MP3Dir2", "QLabel", "GroupBox_Settings1", {4, 124, 143, 16}, "Output Directory MP3"},
    {"Button_BrowseMP3Dir", "QPushButton", "GroupBox_Settings1", {170, 120, 55, 25}, "Browse"},
    {"Label_MP3Dir", "QLabel", "GroupBox_Settings1", {4, 144, 153, 16}, ""},
    {"Label_WAVDir2", "QLabel", "GroupBox_Settings1", {4, 164, 136, 16}, "Input Directory WAV"},
    {"Button_BrowseWAVDir", "QPushButton", "GroupBox_Settings1", {170, 160, 55, 25}, "Browse"},
    {"Label_WAVDir", "QLabel", "GroupBox_Settings1", {4, 184, 153, 16}, " "},
    {"CheckBox_ShowLAMEWindow", "QCheckBox", "GroupBox_Settings1", {4, 216, 153, 17}, "Show LAME Window"},

    {"GroupBox_Settings2", "QGroupBox", "TabSheet_Settings", {240, 0, 340, 137}, "Secondary Settings"},
    {"CheckBox_ImprovedQuality", "QCheckBox", "GroupBox_Settings2", {4, 16, 141, 17}, "Improved Quality"},
    {"CheckBox_PsychoAcoustics", "QCheckBox", "GroupBox_Settings2", {4, 32, 145, 17}, "Psycho Acoustics"},
    {"CheckBox_CRC", "QCheckBox", "GroupBox_Settings2", {4, 48, 161, 17}, "CRC Error Protection"},
    {"CheckBox_Original", "QCheckBox", "GroupBox_Settings2", {4, 64, 129, 17}, "Original MP3 file"},
    {"CheckBox_ATHOnly", "QCheckBox", "GroupBox_Settings2", {4, 80, 89, 17}, "ATH Only"},
    {"CheckBox_Voice", "QCheckBox", "GroupBox_Settings2", {4, 96, 165, 17}, "Voice Encoding Mode"},
    {"CheckBox_SwapBytes", "QCheckBox", "GroupBox_Settings2", {4, 112, 181, 17}, "Swap Bytes In WAV file"},
    {"CheckBox_Copyright", "QCheckBox", "GroupBox_Settings2", {180, 16, 97, 17}, "Copyright"},
    {"CheckBox_DeleteWAVFile", "QCheckBox", "GroupBox_Settings2", {180, 32, 129, 17}, "Delete WAV File"},
    {"CheckBox_Filters", "QCheckBox", "GroupBox_Settings2", {180, 48, 137, 17}, "Disable All Filters"},
    {"CheckBox_ShortBlocks", "QCheckBox", "GroupBox_Settings2", {180, 64, 157, 17}, "Disable Short Blocks"},
    {"CheckBox_BlockTypeControl",
     "QCheckBox",
     "GroupBox_Settings2",
     {180, 80, 149, 17},
     "Block Type Control"},
    {"CheckBox_BitReservoir", "QCheckBox", "GroupBox_Settings2", {180, 96, 153, 17}, "Disable Bit Reservoir"},

    {"GroupBox_Settings3", "QGroupBox", "TabSheet_Settings", {4, 275, 233, 210}, "Variable Bitrate Settings"},
    {"CheckBox_VBR", "QCheckBox", "GroupBox_Settings3", {4, 20, 105, 17}, "Enable VBR"},
    {"Label_VBRMethod", "QLabel", "GroupBox_Settings3", {4, 44, 199, 16}, "Choose the encoding method:"},
    {"RadioButton_QualitySwitch", "QRadioButton", "GroupBox_Settings3", {4, 60, 121, 17}, "Quality Switch"},
    {"RadioButton_VBRMinMax", "QRadioButton", "GroupBox_Settings3", {4, 76, 121, 17}, "Min/Max kbp/s"},
    {"Label_VBRQuality", "QLabel", "GroupBox_Settings3", {4, 100, 76, 16}, "VBR Quality"},
    {"ComboBox_VBRQuality", "QComboBox", "GroupBox_Settings3", {136, 96, 93, 24}, nullptr},
    {"Label_MinVBR", "QLabel", "GroupBox_Settings3", {4, 128, 52, 16}, "Min VBR"},
    {"ComboBox_MinVBR", "QComboBox", "GroupBox_Settings3", {136, 124, 93, 24}, nullptr},
    {"Label_MaxVBR", "QLabel", "GroupBox_Settings3", {4, 156, 56, 16}, "Max VBR"},
    {"ComboBox_MaxVBR", "QComboBox", "GroupBox_Settings3", {136, 152, 93, 24}, nullptr},
    {"CheckBox_NoVBRTag", "QCheckBox", "GroupBox_Settings3", {4, 180, 161, 17}, "Disable Xing VBR Tag"},

    {"GroupBox_Settings4", "QGroupBox", "TabSheet_Settings", {240, 188, 341, 53}, "Experimental Settings"},
    {"CheckBox_Scalefac", "QCheckBox", "GroupBox_Settings4", {4, 16, 133, 17}, "scalefac_select"},
    {"CheckBox_SubBlock", "QCheckBox", "GroupBox_Settings4", {4, 32, 117, 17}, "subblock_gain"},

    {"GroupBox_Settings5", "QGroupBox", "TabSheet_Settings", {240, 275, 341, 210}, "ID3 Tag Settings"},
    {"Label_ID3Title", "QLabel", "GroupBox_Settings5", {4, 16, 89, 16}, "Title"},
    {"Edit_ID3Title", "QLineEdit", "GroupBox_Settings5", {96, 16, 241, 24}, nullptr},
    {"Label_ID3Artist", "QLabel", "GroupBox_Settings5", {4, 40, 89, 16}, "Artist"},
    {"Edit_ID3Artist", "QLineEdit", "GroupBox_Settings5", {96, 40, 241, 24}, nullptr},
    {"Label_ID3Album", "QLabel", "GroupBox_Settings5", {4, 64, 89, 16}, "Album"},
    {"Edit_ID3Album", "QLineEdit", "GroupBox_Settings5", {96, 64, 241, 24}, nullptr},
    {"Label_ID3Genre", "QLabel", "GroupBox_Settings5", {4, 88, 89, 16}, "Genre"},
    {"ComboBox_ID3Genre", "QComboBox", "GroupBox_Settings5", {96, 88, 241, 24}, nullptr},
    {"Label_ID3Year", "QLabel", "GroupBox_Settings5", {4, 112, 89, 16}, "Year"},
    {"Edit_ID3Year", "QLineEdit", "GroupBox_Settings5", {96, 112, 241, 24}, nullptr},
    {"Label_ID3Comment", "QLabel", "GroupBox_Settings5", {4, 136, 89, 16}, "Comment"},
    {"Edit_ID3Comment", "QLineEdit", "GroupBox_Settings5", {96, 136, 241, 24}, nullptr},
    {"CheckBox_ID3TitleByFileName",
     "QCheckBox",
     "GroupBox_Settings5",
     {4, 160, 217, 17},
     "Create title tag by filename"},
    {"CheckBox_ID3ArtistByFileName",
     "QCheckBox",
     "GroupBox_Settings5",
     {4, 176, 217, 17},
     "Create artist tag by filename"},
    {"Button_ClearID3Tags", "QPushButton", "GroupBox_Settings5", {232, 164, 105, 25}, "Clear ID3 Tags"},
    {"Button_RestoreDefaults", "QPushButton", "TabSheet_Settings", {4, 500, 181, 41}, "Restore Defaults"},
    {"Button_Usage", "QPushButton", "TabSheet_Settings", {196, 500, 181, 41}, "Display Usage.txt"},
    {"Button_SaveSettings", "QPushButton", "TabSheet_Settings", {400, 500, 181, 41}, "Save Settings"},

    {"Label_About1",
     "QLabel",
     "TabSheet_About",
     {64, 188, 436, 18},
     "Vellomar was written by Jonas Vellmar in 2000."},
    {"Label_About2",
     "vellomar::LinkLabel",
     "TabSheet_About",
     {172, 216, 240, 18},
     "http://www.example.org/vellomar/"},
    {"Label_About3",
     "QLabel",
     "TabSheet_About",
     {96, 264, 377, 23},
     "You use this program at your own risk!"},
};

} // namespace

// Qt Test finds the private slots through the meta-object. A slot whose name ends in _data fills a
// table for the slot of the same name, which then runs once for each row, with init() before and
// cleanup() after every such run. A new test must be declared in this section, or it compiles and
// is never called.
class TestFormMain : public vellomar::testing::ShownFormTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The window as created, before the settings are loaded.
    void controls_data();
    void controls();
    void dropDownLists_data();
    void dropDownLists();
    void windowAndPages();
    void windowHasFixedOuterSize();
    void captionsWhole();
    void encodesAtOnceSitsInFreeSpace();
    void initialState();
    void fonts();

    // The start button and the batch run behind it.
    void startButtonChecks_data();
    void startButtonChecks();
    void runMovesQueueIntoMp3List();
    void keptStructureResumesIntoOneTree();
    void parameterModeIgnoresAcceleratorMarks();
    void closeAndClicksDuringRunWait();
    void closeWhileTheEncoderRuns_data();
    void closeWhileTheEncoderRuns();
    void severalAtOnceKeepTheWindowAlive();
    void severalAtOnceShowEachFilesOutputApart();
    void rowsBeingEncodedAreMarked();
    void failedRunShowsEachReasonInTheDetails();
    void clicksWhileTheEncoderRunsAreDropped();
    void stopMidRun_data();
    void stopMidRun();
    void closeAnsweredAfterTheEncoderEnded_data();
    void closeAnsweredAfterTheEncoderEnded();
    void failedFileStaysQueued_data();
    void failedFileStaysQueued();
    void failedRowsSayWhatBecameOfTheirRecordings();
    void closingBoxShowsTheReport();
    void closingBoxOpensTheMp3Folder();
    void closingBoxOffersNoFolderWithoutMp3s();
    void signalToTheProgramStopsTheRun();
    void accessibleNames_data();
    void accessibleNames();
    void windowIcon();
    void runInputGuardDropsInputOutsideTheOutputWindow();
    void showLameWindowShowsEncoderOutput();
    void switchTogglesMode();

    void readSettingsVBRMethod();
    void stripAccelerators_data();
    void stripAccelerators();

private:
    QWidget* Named(const char* name) const;
    void SetQueue(const QStringList& paths);
    QStringList QueueToneWavs(const QStringList& names);
    void Press();
    QStringList Mp3sOf(const QStringList& wavs) const;
};

// The form is created here but not yet shown. Tests that look at the window as built use m_form
// directly, while those that need a working window call ShownForm(). When the check fails, Qt Test
// does not go on to the test itself.
void TestFormMain::init() {
    QVERIFY(CreateForm());
}

// A failed check returns from the test at once, so the form is taken down here rather than at the
// end of each test.
void TestFormMain::cleanup() {
    DestroyForm();
}

// The search goes through all levels below the form and gives null when no widget has the name.
QWidget* TestFormMain::Named(const char* name) const {
    return m_form->findChild<QWidget*>(QString::fromLatin1(name));
}

// Fills the list directly instead of going through the window's own way of adding files. The paths
// therefore need not exist, which the tests of the start button and of the parameter mode make use
// of. Clearing first lets a test replace a queue it has set before.
void TestFormMain::SetQueue(const QStringList& paths) {
    Control<QListWidget>(*m_form, "ListBox_WAVFiles")->clear();
    Control<QListWidget>(*m_form, "ListBox_WAVFiles")->addItems(paths);
}

// Short tone WAVs of these names in the test's folder, queued in this order
// by the system's own names, as the queue holds them, with the fake encoder
// as the encoder. Empty when a WAV cannot be written.
QStringList TestFormMain::QueueToneWavs(const QStringList& names) {
    QStringList wavs;
    for (const QString& name : names) {
        // The native form matters because the tests later compare these strings with the texts of
        // the list, in the report and in the message boxes.
        wavs << QDir::toNativeSeparators(m_dir->filePath(name));
        if (!vellomar::testing::WriteSilentWav(wavs.constLast().toStdString(), 0.1))
            return {};
    }
    // Reached only when every WAV has been written. After a failure the encoder's location and the
    // queue are left alone, and the caller learns of it from the empty list.
    Control<QLabel>(*m_form, "Label_Location")->setText(FakeLame());
    SetQueue(wavs);
    return wavs;
}

// The click is handled before this returns, and the handler runs the whole batch. Timers and
// dialog handlers therefore fire inside this call, and the lines after it see the finished state.
// In the parameter mode the same click shows the commands instead, and during a run it falls on a
// button that then reads "Stop".
void TestFormMain::Press() {
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_LAMEem"), Qt::LeftButton);
}

// Drops the last four characters and adds the new ending, so a.wav becomes a.mp3 in the same
// folder. This fits only names with a three letter extension and runs that leave the output
// directory unset, where the MP3 is put beside its WAV.
QStringList TestFormMain::Mp3sOf(const QStringList& wavs) const {
    QStringList mp3s;
    for (const QString& wav : wavs)
        mp3s << wav.chopped(4) + QStringLiteral(".mp3");
    return mp3s;
}

// Lines the fake encoder logged: one per encoder started.
static int EncodersStarted(const QString& log) {
    // A log that is not there yet counts as no encoder started, so timers can poll this from the
    // beginning of a run. Only line ends are counted, so a line still without its end does not
    // count.
    QFile file(log);
    return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : 0;
}

// The test's children (the encoders) have all ended, none reaped yet.
static bool ChildrenEnded(int count) {
    // Linux lists child processes per thread, under the thread that started them. All threads of
    // the test process are therefore walked, and the ended children of all of them are added up.
    int ended = 0;
    for (const QFileInfo& task :
         QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(task.filePath() + QStringLiteral("/children"));
        // A thread may end between the listing of the folder and this point. The answer is then
        // no, which costs the polling caller just one more try.
        if (!children.open(QIODevice::ReadOnly))
            return false;
        // The file holds process numbers separated by blanks. Splitting leaves an empty piece
        // after the last number, which the check below passes over.
        for (const QByteArray& pid : children.readAll().split(' ')) {
            if (pid.trimmed().isEmpty())
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.trimmed())));
            // A child whose entry has vanished has already been waited for. It is not counted, so
            // the total stays below the expected number and the result is false.
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // The state letter follows the program's name, which stands in parentheses and may
            // itself contain blanks or parentheses, hence the search for the last one. In "1234
            // (lame) Z" the closing parenthesis is at index 10 and the state at index 12. Z means
            // ended but not yet waited for; a child in any other state settles the answer as no.
            const QByteArray line = stat.readAll();
            if (line.mid(line.lastIndexOf(')') + 2, 1) != "Z")
                return false;
            ++ended;
        }
    }
    // The number must match exactly. If two encoders are expected and one was never started or is
    // already waited for, the total is 1 and the caller has to go on waiting or give up.
    return ended == count;
}

// A null caption stays a null QString here, while an empty one becomes an empty string that is not
// null. controls() relies on the difference: Label_Location must really be empty, whereas a list
// box is not asked for a text at all.
void TestFormMain::controls_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    for (const ControlRow& row : kControls)
        QTest::newRow(row.name) << QString::fromLatin1(row.className) << QString::fromLatin1(row.parent)
                                << row.place << (row.text ? QString::fromUtf8(row.text) : QString());
}

// Checks one row of the table. Class and parent must match exactly; the place may differ only in
// the one way that the branch for a changed width allows.
void TestFormMain::controls() {
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QRect, place);
    QFETCH(QString, text);

    const QWidget* widget = Named(QTest::currentDataTag());
    QVERIFY(widget);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QVERIFY(widget->parentWidget());
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    // With the described width the whole rectangle has to match. A different width is accepted
    // only if the caption would be cut at the described width, so a control cannot grow without
    // need, and it can never be narrower than described.
    if (widget->width() == place.width()) {
        QCOMPARE(widget->geometry(), place);
    } else {
        // Only a caption that would be cut in its described place grows: a
        // centred label around its centre, anything else to the right.
        QVERIFY2(CaptionAt(widget, place.width()).Cut(), "grew, although its caption fitted");
        QVERIFY(widget->width() > place.width());
        QCOMPARE(widget->y(), place.y());
        QCOMPARE(widget->height(), place.height());
        // Centres are whole pixels, so growing by an odd amount can shift them by one. A label
        // from x 96 to 472 has its centre at 284; grown to reach from 94 to 473 it has it at 283.
        // Other controls keep their left edge and grow to the right.
        if (IsCentredLabel(widget))
            QVERIFY(std::abs(widget->geometry().center().x() - place.center().x()) <= 1);
        else
            QCOMPARE(widget->x(), place.x());
    }
    // Asks for null and not for empty, so that captions described as empty are still compared. The
    // single blank of Label_WAVDir is compared exactly too.
    if (!text.isNull())
        QCOMPARE(TextOf(widget), text);
}

// The row is a position counted from 0, so the last of 14 entries is row 13 and the last of 148
// genres is row 147. The positions matter because the settings hold the chosen index and not the
// text: inserting an entry in the middle would change what later indexes mean.
void TestFormMain::dropDownLists_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    QTest::newRow("bitrate 128") << "ComboBox_Bitrate" << 14 << 8 << "128 kbit/s";
    QTest::newRow("output last") << "ComboBox_Output" << 4 << 3 << "Mid/Side Stereo";
    QTest::newRow("quality 9") << "ComboBox_VBRQuality" << 10 << 9 << "9";
    QTest::newRow("min VBR first") << "ComboBox_MinVBR" << 14 << 0 << "32 kbit/s";
    QTest::newRow("max VBR last") << "ComboBox_MaxVBR" << 14 << 13 << "320 kbit/s";
    QTest::newRow("genre first") << "ComboBox_ID3Genre" << 148 << 0 << "Blues";
    QTest::newRow("genre trailing blank") << "ComboBox_ID3Genre" << 148 << 59 << "Top ";
    QTest::newRow("genre after the gap") << "ComboBox_ID3Genre" << 148 << 42 << "Punk";
    QTest::newRow("genre none") << "ComboBox_ID3Genre" << 148 << 147 << "---";
}

// Looks at the lists as they are built, before any settings are applied. No entry is chosen then,
// and an index of -1 is what ReadSettings() passes on for the bitrate in that state. A list that
// cannot be edited can yield only its own entries or none.
void TestFormMain::dropDownLists() {
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(QString, shown);

    const auto* box = m_form->findChild<QComboBox*>(name);
    QVERIFY(box);
    QCOMPARE(box->count(), count);
    QCOMPARE(box->itemText(row), shown);
    QCOMPARE(box->currentIndex(), -1);
    QVERIFY(!box->isEditable());
}

// The size checked here is that of the window before it is shown, without a frame. Once it is on
// the screen, the same 600 by 600 has to include the frame, which windowHasFixedOuterSize()
// checks.
void TestFormMain::windowAndPages() {
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Vellomar 1.0.2"));
    QCOMPARE(m_form->objectName(), QStringLiteral("FormMain"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Vellomar 1.0.2 by Jonas Vellmar"));
    QCOMPARE(m_form->size(), QSize(600, 600));

    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));

    // The order of the pages is compared by caption and by object name, because a page could keep
    // its caption while holding the wrong content. The main page must be in front at the start.
    const QTabWidget* pages = m_form->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    QVERIFY(pages);
    QCOMPARE(pages->count(), 3);
    QCOMPARE(pages->tabText(0), QStringLiteral("Main"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Settings"));
    QCOMPARE(pages->tabText(2), QStringLiteral("About"));
    QCOMPARE(pages->widget(0)->objectName(), QStringLiteral("TabSheet_Main"));
    QCOMPARE(pages->widget(1)->objectName(), QStringLiteral("TabSheet_Settings"));
    QCOMPARE(pages->widget(2)->objectName(), QStringLiteral("TabSheet_About"));
    QCOMPARE(pages->currentIndex(), 0);

    QCOMPARE(
        Control<QCheckBox>(*m_form, "CheckBox_BlockTypeControl")->toolTip(),
        QStringLiteral("If Block Type Control is not set then LAME will be startet with the \"-d\" option"));
    QCOMPARE(Control<QLabel>(*m_form, "Label_About2")->toolTip(),
             QStringLiteral("This is a hyperlink to my homepage - Click here!"));
}

void TestFormMain::windowHasFixedOuterSize() {
    TFormMain& form = ShownForm();
    // The offscreen platform gives windows a thin frame of its own, known
    // once the window is shown, as a window manager's is.
    QVERIFY(QTest::qWaitFor([&form] { return form.frameGeometry().size() == QSize(600, 600); }, 5000));
    // Read only after the wait, when the frame has been taken off the outer size. Equal minimum
    // and maximum sizes are what holds the window fixed, so the call to resize it to 800 by 700
    // further down has no effect.
    const QSize client = form.size();
    QCOMPARE(form.minimumSize(), client);
    QCOMPARE(form.maximumSize(), client);

    form.resize(800, 700);
    QCOMPARE(form.size(), client);
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    // The frame is centred, not the area inside it, which lies lower by part of the title bar. One
    // pixel of difference is allowed because both centres are rounded to whole pixels.
    const QRect screen = form.screen()->availableGeometry();
    QVERIFY2(std::abs(form.frameGeometry().center().x() - screen.center().x()) <= 1 &&
                 std::abs(form.frameGeometry().center().y() - screen.center().y()) <= 1,
             "not centred on the screen");
}

void TestFormMain::captionsWhole() {
#ifdef _WIN32
    QSKIP("the captions are measured with the Linux desktop's fonts; a Windows program's are the system's");
#endif
    TFormMain& form = ShownForm();
    // The described places by name. A control missing from this map is still checked for a cut
    // caption, but not for having grown, since nothing says how wide it was meant to be.
    QHash<QString, QRect> described;
    for (const ControlRow& row : kControls)
        described.insert(QString::fromLatin1(row.name), row.place);

    int captions = 0;
    for (const QWidget* control : form.findChildren<QWidget*>()) {
        // Measures the caption against the width the control has now. Controls without a caption
        // are passed over, and so are the labels that show a path, whose text depends on the
        // folders chosen.
        const CaptionSpace space = CaptionAt(control, control->width());
        if (space.text == 0 || ShowsPath(control))
            continue;
        ++captions;
        const QByteArray name = control->objectName().toUtf8();
        QVERIFY2(!space.Cut(), name + " is cut: " + QByteArray::number(space.text) + " px of text in " +
                                   QByteArray::number(space.room) + " px");

        // A grown control stays inside its parent and clear of the controls beside it.
        if (!described.contains(control->objectName()) ||
            control->geometry() == described[control->objectName()])
            continue;
        // From here on only controls that differ from their described place are looked at. They
        // must not leave the parent, where the excess would be clipped.
        const QWidget* parent = control->parentWidget();
        QVERIFY2(parent->contentsRect().contains(control->geometry()), name + " left its parent");
        for (const QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (sibling == control || !described.contains(sibling->objectName()))
                continue;
            // Some described places already share a row of pixels: Improved Quality covers y 16 to
            // 32 and Psycho Acoustics begins at 32. Such an overlap is part of the layout. Only
            // one that came about by growing is reported, that is, when the described place did
            // not touch the neighbour but the present one does.
            const bool touched = described[control->objectName()].intersects(sibling->geometry());
            QVERIFY2(touched || !control->geometry().intersects(sibling->geometry()),
                     name + " grew over " + sibling->objectName().toUtf8());
        }
    }
    QVERIFY(captions > 50); // the walk reached the pages
}

void TestFormMain::encodesAtOnceSitsInFreeSpace() {
    TFormMain& form = ShownForm();
    QWidget* page = Control<QWidget>(form, "TabSheet_Settings");
    // Shown, so that the page has its real size.
    Control<QTabWidget>(form, "PageControl")->setCurrentWidget(page);
    QVERIFY(QTest::qWaitFor([page] { return page->isVisible(); }, 5000));
    // Controls that stand on the settings page without being in the table above. They are
    // therefore held to rules instead of to fixed places: directly on the page, inside its bounds,
    // and clear of every control the table describes there.
    const QWidget* added[] = {Control<QLabel>(form, "Label_EncodesAtOnce"),
                              Control<QSpinBox>(form, "SpinEdit_EncodesAtOnce"),
                              Control<QCheckBox>(form, "CheckBox_KeepFolderStructure"),
                              Control<QCheckBox>(form, "CheckBox_SkipEncoded"),
                              Control<QLabel>(form, "Label_QualityPreset"),
                              Control<QComboBox>(form, "ComboBox_QualityPreset"),
                              Control<QLabel>(form, "Label_OutputPattern"),
                              Control<QLineEdit>(form, "Edit_OutputPattern")};
    for (const QWidget* control : added) {
        const QByteArray name = control->objectName().toUtf8();
        QCOMPARE(control->parentWidget(), page);
        QVERIFY2(page->contentsRect().contains(control->geometry()), name + " leaves the page");
        // Clear of every described control as it is placed now, grown captions included.
        for (const ControlRow& row : kControls) {
            const QWidget* described = Named(row.name);
            // Leaves out the controls of other pages, whose coordinates say nothing about this
            // page, and a container that holds the control itself, which it would naturally
            // intersect.
            if (!described->isAncestorOf(control) && page->isAncestorOf(described)) {
                // Most described controls sit inside a group box, and their geometry is relative
                // to it. Mapping the top left corner to the page gives both rectangles the same
                // origin; without it the intersection test would compare unrelated coordinates.
                const QRect place(described->mapTo(page, QPoint(0, 0)), described->size());
                QVERIFY2(!place.intersects(control->geometry()), name + " covers " + row.name);
            }
        }
    }
    // The quality list shows its longest preset whole.
    auto* quality = Control<QComboBox>(form, "ComboBox_QualityPreset");
    // initFrom() takes over only what all widgets have in common, such as the rectangle, the font
    // and the state. The field special to combo boxes is set by hand, and the style then tells how
    // much room is left for the text beside the arrow.
    QStyleOptionComboBox option;
    option.initFrom(quality);
    option.editable = false;
    const QRect field =
        quality->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, quality);
    for (int row = 0; row < quality->count(); ++row)
        QVERIFY2(quality->fontMetrics().horizontalAdvance(quality->itemText(row)) <= field.width(),
                 qPrintable(quality->itemText(row)));
    // The buddy ties a label to its field. It is also where a screen reader can get the name of a
    // field that has no caption of its own, which accessibleNames() checks for the spin box.
    QCOMPARE(Control<QLabel>(form, "Label_QualityPreset")->buddy(), quality);
    // The empty pattern edit lists every placeholder, whole.
    auto* pattern = Control<QLineEdit>(form, "Edit_OutputPattern");
    // The constant is given as data and length, so the text is built from both and does not depend
    // on a terminating zero.
    QCOMPARE(pattern->placeholderText(), QString::fromLatin1(vellomar::kPatternPlaceholders.data(),
                                                             static_cast<int>(vellomar::kPatternPlaceholders.size())));
    QVERIFY(pattern->text().isEmpty());
    // The width of the whole placeholder text is compared with the room the edit has for it. The
    // lower limit on the font size below belongs to this check: otherwise the text could be made
    // to fit by shrinking it until nobody can read it.
    const int needed = pattern->fontMetrics().horizontalAdvance(pattern->placeholderText());
    QVERIFY2(needed <= vellomar::PlaceholderRoom(pattern),
             qPrintable(QStringLiteral("%1 px of placeholders in %2 px").arg(needed).arg(vellomar::PlaceholderRoom(pattern))));
    QVERIFY2(QFontInfo(pattern->font()).pixelSize() >= 11, "smaller than the lists' text");
    QCOMPARE(Control<QLabel>(form, "Label_OutputPattern")->text(), QStringLiteral("Output names"));
    QCOMPARE(Control<QLabel>(form, "Label_OutputPattern")->buddy(), pattern);
    QCOMPARE(Control<QLabel>(form, "Label_EncodesAtOnce")->text(), QStringLiteral("Encodes at once"));
    QCOMPARE(Control<QLabel>(form, "Label_EncodesAtOnce")->buddy(),
             Control<QSpinBox>(form, "SpinEdit_EncodesAtOnce"));
    // One encoder at a time is the starting value. The tests that check an order of files without
    // sorting rely on it, because files that are encoded side by side may end in any order. The
    // two check boxes below are off at first as well.
    QCOMPARE(Control<QSpinBox>(form, "SpinEdit_EncodesAtOnce")->value(), 1);
    QCOMPARE(Control<QCheckBox>(form, "CheckBox_KeepFolderStructure")->text(),
             QStringLiteral("Keep folder structure"));
    QCOMPARE(Control<QCheckBox>(form, "CheckBox_SkipEncoded")->text(),
             QStringLiteral("Skip files already encoded"));
    QVERIFY(!Control<QCheckBox>(form, "CheckBox_KeepFolderStructure")->isChecked());
    QVERIFY(!Control<QCheckBox>(form, "CheckBox_SkipEncoded")->isChecked());
}

// Looks at the form as it is built. It is not shown, so the form must report that it has not been
// activated, and nothing may have been filled in from a settings file yet.
void TestFormMain::initialState() {
    const QWidget& ui = *m_form;
    // Several WAV files can be marked in the queue at once, while the list of finished MP3s allows
    // only one.
    QCOMPARE(Control<QListWidget>(ui, "ListBox_WAVFiles")->selectionMode(),
             QAbstractItemView::MultiSelection);
    QCOMPARE(Control<QListWidget>(ui, "ListBox_MP3Files")->selectionMode(),
             QAbstractItemView::SingleSelection);
    for (const QListWidget* list :
         {Control<QListWidget>(ui, "ListBox_WAVFiles"), Control<QListWidget>(ui, "ListBox_MP3Files")}) {
        QCOMPARE(list->count(), 0);
        QVERIFY(!list->isSortingEnabled()); // the program orders the queue itself
    }

    // 30 and 4 characters are the lengths of these fields in an ID3v1 tag. The edits enforce them
    // while typing, so a longer text cannot be entered.
    const std::pair<QLineEdit*, int> limits[] = {{Control<QLineEdit>(ui, "Edit_ID3Title"), 30},
                                                 {Control<QLineEdit>(ui, "Edit_ID3Artist"), 30},
                                                 {Control<QLineEdit>(ui, "Edit_ID3Album"), 30},
                                                 {Control<QLineEdit>(ui, "Edit_ID3Year"), 4},
                                                 {Control<QLineEdit>(ui, "Edit_ID3Comment"), 30}};
    for (const auto& [edit, limit] : limits) {
        QCOMPARE(edit->maxLength(), limit);
        QVERIFY(edit->text().isEmpty());
    }

    QCOMPARE(Control<QProgressBar>(ui, "Gauge")->value(), 0);
    QCOMPARE(Control<QProgressBar>(ui, "Gauge")->minimum(), 0);
    QVERIFY(Control<QProgressBar>(ui, "Gauge")->isTextVisible());

    // With neither button set, ReadSettings() reports no VBR method at all, which is a third state
    // beside the two methods. A button set by default would make that state unreachable here.
    QVERIFY(!Control<QRadioButton>(ui, "RadioButton_QualitySwitch")->isChecked());
    QVERIFY(!Control<QRadioButton>(ui, "RadioButton_VBRMinMax")->isChecked());
    QCOMPARE(m_form->SettingsFilePath(), m_dir->filePath(QStringLiteral("SETTINGS.INI")));
    QVERIFY(!m_form->Activated());

    // Rows are 13 pixels high, whatever the font's own height.
    Control<QListWidget>(ui, "ListBox_MP3Files")->addItem(QStringLiteral("/music/a.mp3"));
    // The window is not shown, so the list has had no reason to lay out its rows yet. Forcing the
    // layout makes the rectangle asked for next a real one.
    Control<QListWidget>(ui, "ListBox_MP3Files")->doItemsLayout();
    QCOMPARE(Control<QListWidget>(ui, "ListBox_MP3Files")
                 ->visualItemRect(Control<QListWidget>(ui, "ListBox_MP3Files")->item(0))
                 .height(),
             13);
}

void TestFormMain::fonts() {
    const QWidget& ui = *m_form;
    // The expected fonts. The form stands first because widgets without a font of their own take
    // over the one of their parent; the lists and the About page differ from it in size or style.
    const struct {
        const QWidget* widget;
        int pixels;
        bool bold, underline;
    } expected[] = {
        {m_form.get(), 13, false, false},
        {Control<QLabel>(ui, "Label_WAV"), 13, false, false},
        {Control<QListWidget>(ui, "ListBox_WAVFiles"), 11, false, false},
        {Control<QListWidget>(ui, "ListBox_MP3Files"), 11, false, false},
        {Control<QLabel>(ui, "Label_About1"), 16, true, false},
        {Control<QLabel>(ui, "Label_About2"), 16, true, true},
        {Control<QLabel>(ui, "Label_About3"), 19, false, false},
    };
    for (const auto& e : expected) {
        // font() tells which font was asked for, not which one the system found for it. The family
        // can therefore be compared on a machine that does not have Verdana installed.
        const QFont font = e.widget->font();
        QCOMPARE(font.family(), QStringLiteral("Verdana"));
        QCOMPARE(font.pixelSize(), e.pixels);
        QCOMPARE(font.bold(), e.bold);
        QCOMPARE(font.underline(), e.underline);
    }
    // Text in the palette's colours, the link in its link colour.
    const QLabel* link = Control<QLabel>(ui, "Label_About2");
    // The link takes its colour through a role of the palette and not as a fixed value, so it
    // follows the desktop's colours. Comparing with the application's palette shows that the form
    // has not replaced that colour by one of its own.
    QCOMPARE(link->foregroundRole(), QPalette::Link);
    QCOMPARE(link->palette().color(QPalette::Link), QApplication::palette().color(QPalette::Link));
    QCOMPARE(m_form->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::WindowText));
}

// The rows also fix the order of the checks. With both faults present, no encoder and an empty
// queue, only the location is reported, so the location must be checked first. The empty queue is
// reported only once the encoder is accepted, which is why the last row gives the fake one.
void TestFormMain::startButtonChecks_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<QString>("error");
    const QStringList one{QStringLiteral("/music/a.wav")};
    QTest::newRow("no encoder, empty queue") << QString() << QStringList() << kLocationError;
    QTest::newRow("no encoder comes first") << QString() << one << kLocationError;
    QTest::newRow("not the encoder") << QStringLiteral("/usr/bin/true") << one << kLocationError;
    QTest::newRow("empty queue") << FakeLame() << QStringList() << kEmptyQueueError;
}

void TestFormMain::startButtonChecks() {
    QFETCH(QString, location);
    QFETCH(QStringList, queue);
    QFETCH(QString, error);
    QVERIFY(!FakeLame().isEmpty());

    TFormMain& form = ShownForm();
    Control<QLabel>(form, "Label_Location")->setText(location);
    SetQueue(queue);
    Press();

    // Comparing the whole list of boxes shows that exactly one was shown and that the first
    // failing check ends the matter. The lines after it make sure that a refused start leaves
    // queue, list, gauge and running state as they were.
    QCOMPARE(m_dialogs->boxes, (QList<FakeUserDialogs::Box>{{Kind::Error, error}}));
    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_WAVFiles")), queue);
    QCOMPARE(Control<QListWidget>(form, "ListBox_MP3Files")->count(), 0);
    QCOMPARE(Control<QProgressBar>(form, "Gauge")->value(), 0);
    QVERIFY(!form.Running());
}

void TestFormMain::runMovesQueueIntoMp3List() {
    TFormMain& form = ShownForm();
    // An entry from an earlier run. New MP3s have to be added behind it, and a run must not clear
    // the list.
    Control<QListWidget>(form, "ListBox_MP3Files")->addItem(QStringLiteral("/earlier/run.mp3"));
    // The names are queued against the alphabet so that a run which sorted the files would be
    // noticed. They contain blanks, so the path must reach the encoder in one piece.
    const QStringList wavs = QueueToneWavs({QStringLiteral("b song.wav"), QStringLiteral("a song.wav")});
    QVERIFY(!wavs.isEmpty());
    Press();

    QCOMPARE(Control<QListWidget>(form, "ListBox_WAVFiles")->count(), 0);
    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_MP3Files")),
             QStringList{QStringLiteral("/earlier/run.mp3")} + Mp3sOf(wavs));
    // The gauge is compared with its own maximum, so the test does not depend on the scale the
    // program uses.
    QCOMPARE(Control<QProgressBar>(form, "Gauge")->value(), Control<QProgressBar>(form, "Gauge")->maximum());
    QCOMPARE(m_dialogs->boxes, (QList<FakeUserDialogs::Box>{{Kind::Information, kFinished}}));
    QVERIFY(QFile::exists(wavs[0]) && QFile::exists(wavs[1])); // not asked to delete
}

// "Music" first, then after a new start "Music/Artist" alone: the output
// folder's library root keeps one tree, so the second run finds every MP3
// and starts no encoder.
void TestFormMain::keptStructureResumesIntoOneTree() {
    // This test has a folder of its own because it needs a nested tree of recordings with the
    // output folder beside it.
    QTemporaryDir library;
    QVERIFY(library.isValid());
    const QStringList wavs = {library.filePath(QStringLiteral("Music/Artist/01.wav")),
                              library.filePath(QStringLiteral("Music/Artist/Album/02.wav")),
                              library.filePath(QStringLiteral("Music/Other/03.wav"))};
    for (const QString& wav : wavs) {
        QVERIFY(QDir().mkpath(QFileInfo(wav).path()));
        QVERIFY(vellomar::testing::WriteSilentWav(wav.toStdString(), 0.1));
    }
    const QString out = library.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString log = library.filePath(QStringLiteral("log"));
    // Each encoder started adds a line to this log. The log is not emptied between the two runs,
    // so the count covers both.
    qputenv("FAKE_LAME_LOG", log.toUtf8());
    // One complete round as a user would do it: set the options, add a folder, start. It is used
    // for both runs, so that they differ only in the folder chosen. The queue must be empty
    // afterwards, also when its files were skipped because they were already encoded.
    const auto runFolder = [&](const QString& folder) {
        TFormMain& form = ShownForm();
        Control<QLabel>(form, "Label_Location")->setText(FakeLame());
        Control<QLabel>(form, "Label_MP3Dir")->setText(out);
        Control<QCheckBox>(form, "CheckBox_KeepFolderStructure")->setChecked(true);
        Control<QCheckBox>(form, "CheckBox_SkipEncoded")->setChecked(true);
        m_dialogs->folderAnswers << folder;
        // Triggering the action only begins the search for files, which goes on in the background.
        // The start has to wait until it is over; pressing earlier would meet a queue that is
        // still being filled.
        form.AddFolderAction()->trigger();
        QVERIFY(QTest::qWaitFor([&form] { return !form.AddingFolders(); }, 30000));
        Press();
        QCOMPARE(Control<QListWidget>(form, "ListBox_WAVFiles")->count(), 0);
    };
    // The name of the chosen folder is part of the output tree: Music/Artist/01.wav becomes
    // out/Music/Artist/01.mp3 and not out/Artist/01.mp3.
    runFolder(library.filePath(QStringLiteral("Music")));
    QCOMPARE(EncodersStarted(log), 3);
    for (const char* mp3 : {"out/Music/Artist/01.mp3", "out/Music/Artist/Album/02.mp3", "out/Music/Other/03.mp3"})
        QVERIFY2(QFile::exists(library.filePath(QString::fromLatin1(mp3))), mp3);

    // A new start of the program, with the same settings.
    m_form.reset();
    // The same fake dialogs serve the new form, so their record is emptied and the comparison at
    // the end sees only the second run. The new form has to be given the path of the settings file
    // again, as it knows nothing of the old one.
    m_dialogs->boxes.clear();
    m_form = std::make_unique<TFormMain>(m_dialogs.get());
    m_form->SetSettingsFilePath(SettingsPath());
    runFolder(library.filePath(QStringLiteral("Music/Artist")));
    qunsetenv("FAKE_LAME_LOG");
    // Still 3, so the second run has started no encoder. It met only 01.wav and Album/02.wav,
    // which lie under Music/Artist, and found both MP3s in the tree of the first run. That also
    // explains the number 2 in the notice below.
    QCOMPARE(EncodersStarted(log), 3);
    // Had the second run taken the chosen folder as its root, the MP3s would have gone here and
    // both files would have been encoded a second time.
    QVERIFY(!QFileInfo::exists(library.filePath(QStringLiteral("out/Artist"))));
    QCOMPARE(m_dialogs->boxes,
             (QList<FakeUserDialogs::Box>{
                 {Kind::Information, kFinished + QStringLiteral("\n2 WAV files were already encoded and have been skipped.")}}));
}

void TestFormMain::parameterModeIgnoresAcceleratorMarks() {
    TFormMain& form = ShownForm();
    Control<QLabel>(form, "Label_Location")->setText(FakeLame());
    // The caption decides what the button does. The mark before the P is the kind that Qt uses for
    // keyboard shortcuts, and the program has to see through it to recognise the parameter mode.
    Control<QPushButton>(form, "Button_LAMEem")->setText(QStringLiteral("Show &Parameters!!"));
    SetQueue({QStringLiteral("/music/a.wav"), QStringLiteral("/music/b.wav")});
    Press();

    // Each command is shown instead of run; the queue and the lists stay.
    QCOMPARE(m_dialogs->boxes.size(), 2);
    // Two queued files give two boxes, one command each. The WAV files do not exist, which does
    // not matter because no encoder is started.
    for (const auto& box : m_dialogs->boxes) {
        QCOMPARE(box.kind, Kind::Plain);
        QVERIFY2(box.text.contains(FakeLame()), qPrintable(box.text));
    }
    QCOMPARE(Control<QListWidget>(form, "ListBox_WAVFiles")->count(), 2);
    QCOMPARE(Control<QListWidget>(form, "ListBox_MP3Files")->count(), 0);
    QCOMPARE(Control<QProgressBar>(form, "Gauge")->value(), 0);
}

void TestFormMain::closeAndClicksDuringRunWait() {
    TFormMain& form = ShownForm();
    QVERIFY(!QueueToneWavs({QStringLiteral("a.wav")}).isEmpty());
    // Starts as false and is set only inside the handler, so the check after the run also fails if
    // the handler never came to close the window during a run.
    bool stillOpenDuringRun = false;
    m_dialogs->onBox = [&](const FakeUserDialogs::Box&) {
        if (!form.Running())
            return;
        // Called while the closing notice is up and the run still counts as running. The window
        // must not disappear under the run, so the request is only remembered and carried out at
        // the end.
        form.close();
        stillOpenDuringRun = form.isVisible();
        Press(); // must not start a second run on the now empty queue
    };
    Press();

    QVERIFY(stillOpenDuringRun);
    QCOMPARE(m_dialogs->boxes, (QList<FakeUserDialogs::Box>{{Kind::Information, kFinished}}));
    QVERIFY(!form.isVisible()); // the close request was kept for after the run
}

// Two encoders at once, even on a machine with one processor.
static void AllowTwoAtOnce(QWidget& ui) {
    // The maximum has to be raised first, because a spin box limits every value to it. With a
    // maximum of 1 the value 2 would silently become 1, and the tests for two encoders would wait
    // for a second one that never starts.
    Control<QSpinBox>(ui, "SpinEdit_EncodesAtOnce")->setMaximum(2);
    Control<QSpinBox>(ui, "SpinEdit_EncodesAtOnce")->setValue(2);
}

void TestFormMain::severalAtOnceKeepTheWindowAlive() {
    TFormMain& form = ShownForm();
    const QStringList wavs =
        QueueToneWavs({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")});
    QVERIFY(!wavs.isEmpty());
    const QString gate = m_dir->filePath(QStringLiteral("gate"));
    AllowTwoAtOnce(form);
    // Both encoders wait for the gate; only the window's own timer can open it,
    // so the run ends only if the window goes on handling events while it waits.
    qputenv("FAKE_LAME_MODE", "gate");
    qputenv("FAKE_LAME_GATE", gate.toUtf8());
    int ticksDuringRun = 0;
    int paintsDuringRun = 0;
    QTimer user;
    // The count goes up only during the run, and the gate is opened at exactly the fifth tick. The
    // update asks for a repaint each time, so that the gauge has something to paint as long as the
    // window handles its events.
    connect(&user, &QTimer::timeout, [&] {
        if (!form.Running())
            return;
        if (++ticksDuringRun == 5)
            OpenGate(gate);
        Control<QProgressBar>(form, "Gauge")->update();
    });
    // Counts the paint events of the gauge and lets them pass by returning false, so the gauge is
    // still painted. It needs no Q_OBJECT, as it only overrides a virtual function and has no
    // signals or slots.
    struct PaintCounter : QObject {
        int* paints;
        explicit PaintCounter(int* p) : paints(p) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++*paints;
            return false;
        }
    } counter(&paintsDuringRun);
    Control<QProgressBar>(form, "Gauge")->installEventFilter(&counter);
    user.start(5);
    Press();
    user.stop();
    qunsetenv("FAKE_LAME_MODE");
    qunsetenv("FAKE_LAME_GATE");

    // Ticks alone would show only that timers are served. The paint count adds that the window was
    // also redrawn while the encoders ran.
    QVERIFY(ticksDuringRun >= 5);
    QVERIFY(paintsDuringRun > 0);
    QVERIFY(Control<QListWidget>(form, "ListBox_WAVFiles")->count() == 0);
    QStringList mp3s;
    for (const QString& wav : wavs)
        mp3s << wav.chopped(4) + QStringLiteral(".mp3");
    QStringList listed = Items(Control<QListWidget>(form, "ListBox_MP3Files")); // in the order they ended
    listed.sort();
    QCOMPARE(listed, mp3s);
    QCOMPARE(Control<QProgressBar>(form, "Gauge")->value(), Control<QProgressBar>(form, "Gauge")->maximum());
    QCOMPARE(m_dialogs->boxes, (QList<FakeUserDialogs::Box>{{Kind::Information, kFinished}}));
    // The run puts a cursor of its own over the whole application. One left behind would stay
    // until the program ends.
    QVERIFY(!QApplication::overrideCursor());
}

void TestFormMain::severalAtOnceShowEachFilesOutputApart() {
    TFormMain& form = ShownForm();
    const QStringList wavs =
        QueueToneWavs({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")});
    QVERIFY(!wavs.isEmpty());
    Control<QCheckBox>(form, "CheckBox_ShowLAMEWindow")->setChecked(true);
    AllowTwoAtOnce(form);
    qputenv("FAKE_LAME_MODE", "echo"); // a line on standard output, one on standard error
    Press();
    qunsetenv("FAKE_LAME_MODE");

    auto* window = form.findChild<vellomar::EncoderOutputWindow*>();
    QVERIFY(window);
    const QString text = window->Text();
    for (int i = 0; i < wavs.size(); ++i) {
        // The encoder writes a hidden temporary beside the MP3 until its file is proven.
        const QFileInfo mp3(wavs[i].chopped(4) + QStringLiteral(".mp3"));
        // The header and the two lines of one file are searched for as a single string, so another
        // file's line between them makes the test fail, even though two encoders write at the same
        // time. The order of the blocks is left open. The expected text ends inside the name of
        // the temporary, after ".a.mp3.vellomar-", and what follows is not compared.
        const QString block = QStringLiteral("==== File %1 of 3: ").arg(i + 1) + wavs[i] +
                              QStringLiteral("\nfake-lame: encoding ") + wavs[i] +
                              QStringLiteral("\nfake-lame: writing ") +
                              QDir::toNativeSeparators(mp3.path() + QStringLiteral("/.") + mp3.fileName()) +
                              QStringLiteral(".vellomar-");
        QVERIFY2(text.contains(block), qPrintable(text));
    }
    QCOMPARE(Control<QListWidget>(form, "ListBox_MP3Files")->count(), 3);
    QCOMPARE(m_dialogs->boxes, (QList<FakeUserDialogs::Box>{{Kind::Information, kFinished}}));
}

// The rows whose encoders run are set apart, in a way a screen reader
// reads too, and only while they run; their text stays the path.
void TestFormMain::rowsBeingEncodedAreMarked() {
    TFormMain& form = ShownForm();
    const QStringList wavs =
        QueueToneWavs({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")});
    QVERIFY(!wavs.isEmpty());
    AllowTwoAtOnce(form);
    const QString gate = m_dir->filePath(QStringLiteral("gate"));
    const QString log = m_dir->filePath(QStringLiteral("log"));
    qputenv("FAKE_LAME_MODE", "gate");
    qputenv("FAKE_LAME_GATE", gate.toUtf8());
    qputenv("FAKE_LAME_LOG", log.toUtf8());
    QListWidget* queue = Control<QListWidget>(form, "ListBox_WAVFiles");
    QStringList described; // each row's description for a screen reader, while two encoders run
    QList<bool> bold;
    QTimer user;
    connect(&user, &QTimer::timeout, [&] {
        // The sample is taken once, when two encoders are known to be at work. Before that fewer
        // rows would be marked, and after it the existing gate shows that the work is done.
        if (!form.Running() || QFile::exists(gate) || EncodersStarted(log) < 2)
            return;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(queue);
        for (int row = 0; row < queue->count(); ++row) {
            // Asks for the row in the same way as a screen reader would. A missing cell gets a
            // text of its own, because an empty description is the right answer for the third row
            // and must not hide a failure.
            QAccessibleInterface* cell = list ? list->child(row) : nullptr;
            described << (cell ? cell->text(QAccessible::Description) : QStringLiteral("no cell"));
            bold << queue->item(row)->font().bold();
        }
        OpenGate(gate);
    });
    user.start(5);
    Press();
    user.stop();
    for (const char* name : {"FAKE_LAME_MODE", "FAKE_LAME_GATE", "FAKE_LAME_LOG"})
        qunsetenv(name);

    // Two rows are marked and the third still waits. If the timer never got to take its sample,
    // the list would be empty and the comparison would fail.
    QCOMPARE(described,
             (QStringList{QStringLiteral("being encoded"), QStringLiteral("being encoded"), QString()}));
    QCOMPARE(bold, (QList<bool>{true, true, false}));
    QCOMPARE(queue->count(), 0);
    QCOMPARE(m_dialogs->boxes, (QList<FakeUserDialogs::Box>{{Kind::Information, kFinished}}));
}

void TestFormMain::closeWhileTheEncoderRuns_data() {
    QTest::addColumn<int>("atOnce");
    QTest::addColumn<bool>("stop");
    QTest::newRow("one encoder, yes: stop and quit") << 1 << true;
    QTest::newRow("one encoder, no: the run goes on") << 1 << false;
    QTest::newRow("two encoders, yes: both stop") << 2 << true;
}

// The user closes the window once every running encoder is at work; one
// WAV more than run at once waits in the queue.
void TestFormMain::closeWhileTheEncoderRuns() {
    QFETCH(int, atOnce);
    QFETCH(bool, stop);
    TFormMain& form = ShownForm();
    const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QStringList wavNames, mp3s;
    // One file more than encoders: with 1 at once a and b are queued, with 2 at once a, b and c.
    // The additional file shows whether a stopped run still goes on to the next one.
    for (const QString& name : names.first(atOnce + 1)) {
        wavNames << name + QStringLiteral(".wav");
        mp3s << m_dir->filePath(name + QStringLiteral(".mp3"));
    }
    const QStringList wavs = QueueToneWavs(wavNames);
    QVERIFY(!wavs.isEmpty());
    const QString gate = m_dir->filePath(QStringLiteral("gate"));
    Control<QCheckBox>(form, "CheckBox_DeleteWAVFile")->setChecked(true);
    if (atOnce > 1)
        AllowTwoAtOnce(form);
    // "hang" begins its MP3 and waits to be stopped; "gate" waits for the test to let it finish.
    qputenv("FAKE_LAME_MODE", stop ? "hang" : "gate");
    qputenv("FAKE_LAME_GATE", gate.toUtf8());
    // The single answer for the question on closing, true standing for yes. The mode of the fake
    // encoder is chosen to suit: one that hangs when it is to be stopped, one that can be released
    // when the run is to go on.
    m_dialogs->questionAnswers = {stop};

    bool closed = false;
    Qt::CursorShape cursorDuringRun = Qt::ArrowCursor;
    QTimer user;
    connect(&user, &QTimer::timeout, [&] {
        if (closed || !form.Running())
            return;
        // Only in the case of stopping: waits until every running encoder has begun its MP3.
        // Otherwise there might be no partial file yet, and the check further down that such files
        // are removed would prove nothing.
        for (int i = 0; stop && i < atOnce; ++i)
            if (!vellomar::testing::EncoderBegan(mp3s[i].toStdString()))
                return;
        // Set before the window is asked to close, because the question is handled inside that
        // call and the timer may fire again meanwhile. A second request would show a second
        // question.
        closed = true;
        if (const QCursor* cursor = QApplication::overrideCursor())
            cursorDuringRun = cursor->shape();
        form.close();
        OpenGate(gate);
    });
    user.start(5);
    Press();
    user.stop();
    qunsetenv("FAKE_LAME_MODE");
    qunsetenv("FAKE_LAME_GATE");

    QVERIFY(closed);
    // The cursor was read during the run and must be the busy one, the arrow with a sign of work,
    // not the waiting one that tells the user to keep off the window. Afterwards none may be left.
    QCOMPARE(cursorDuringRun, Qt::BusyCursor);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(m_dialogs->boxes.value(0),
             (FakeUserDialogs::Box{Kind::Question,
                                   QStringLiteral("Encoding is still running. Stop it and quit?")}));
    // A text here names a process that is still there after the run. It is checked for both
    // answers, since neither a stopped nor a completed run may leave an encoder behind.
    const QString encoderLeft = vellomar::testing::ChildProcessLeft();
    QVERIFY2(encoderLeft.isEmpty(), qPrintable(QStringLiteral("an encoder is left running: ") + encoderLeft));
    if (stop) {
        QCOMPARE(m_dialogs->boxes.size(), 1); // no closing notice
        QVERIFY(!form.isVisible());
        // All files are still queued in their old order, those being encoded as well as the one
        // never started. Their WAVs are still there although deleting was switched on, because
        // deletion is only for files that went through.
        QCOMPARE(Items(Control<QListWidget>(form, "ListBox_WAVFiles")), wavs);
        QCOMPARE(Control<QListWidget>(form, "ListBox_MP3Files")->count(), 0);
        for (int i = 0; i < wavs.size(); ++i) {
            QVERIFY(QFile::exists(wavs[i]));
            QVERIFY2(!QFile::exists(mp3s[i]), qPrintable(mp3s[i])); // begun MP3s are removed
        }
    } else {
        // The question is left out, as it has been checked above. After a no, the run ends like
        // any other: the opened gate also lets the second file through, and both WAVs are deleted
        // as asked.
        QCOMPARE(m_dialogs->boxes.mid(1),
                 (QList<FakeUserDialogs::Box>{
                     {Kind::Information, kFinished},
                     {Kind::Information, QStringLiteral("In addition the WAV files have been deleted!")}}));
        QVERIFY(form.isVisible());
        for (const QString& wav : wavs)
            QVERIFY(!QFile::exists(wav));
    }
}

void TestFormMain::failedRunShowsEachReasonInTheDetails() {
    TFormMain& form = ShownForm();
    const QStringList wavs = QueueToneWavs({QStringLiteral("a.wav")});
    QVERIFY(!wavs.isEmpty());
    const QString& wav = wavs[0];
    // Adds an option to the command line that the fake encoder refuses in its reject mode, so the
    // run fails with a message of the encoder's own.
    Control<QCheckBox>(form, "CheckBox_Voice")->setChecked(true);
    qputenv("FAKE_LAME_MODE", "reject");
    Press();
    qunsetenv("FAKE_LAME_MODE");

    // The details join the path of the WAV with the encoder's line, so the user can tell which
    // file had which trouble. The summary shows the plural rule as well: "1 WAV file has" but "0
    // WAV files have".
    QCOMPARE(m_dialogs->boxes, (QList<FakeUserDialogs::Box>{
                                   {Kind::Warning,
                                    QStringLiteral("The encoding of 1 of 1 WAV file did not "
                                                   "succeed!\n0 WAV files have been encoded, 0 WAV "
                                                   "files have been deleted and 1 WAV file has "
                                                   "been kept."),
                                    wav + QStringLiteral(": fake-lame: unrecognized option --voice")}}));
}

void TestFormMain::clicksWhileTheEncoderRunsAreDropped() {
    TFormMain& form = ShownForm();
    QVERIFY(!QueueToneWavs({QStringLiteral("a.wav")}).isEmpty());
    // The fake encoder takes a while; meanwhile a real click arrives on "Add WAV file(s)"
    // (the start button reads "Stop" by then and takes its clicks).
    qputenv("FAKE_LAME_MODE", "sleep");
    QPushButton* add = Control<QPushButton>(form, "Button_AddWAV");
    // Takes place inside the run that Press() starts below. The button is given as context, so
    // nothing fires if it is destroyed first.
    QTimer::singleShot(50, add, [add] {
        const QPointF centre = QRectF(add->rect()).center();
        const QPointF global = add->mapToGlobal(centre);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The events are posted and not sent, so they pass through the event queue like real
            // input, where the run can drop them. Qt takes over the event and deletes it. The
            // button state is the one after the event, hence the left button on pressing and none
            // on releasing.
            QCoreApplication::postEvent(
                add, new QMouseEvent(type, centre, global, Qt::LeftButton,
                                     type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                     Qt::NoModifier));
        }
    });
    Press();
    qunsetenv("FAKE_LAME_MODE");
    // Delivers whatever is still queued. A click that was only put off until after the run would
    // open the file dialog here, and the checks below would find the request.
    QCoreApplication::processEvents();

    // The run went through undisturbed and no file dialog opened, then or later.
    QCOMPARE(m_dialogs->boxes, (QList<FakeUserDialogs::Box>{{Kind::Information, kFinished}}));
    QVERIFY(m_dialogs->fileRequests.isEmpty());
    QCOMPARE(Control<QListWidget>(form, "ListBox_MP3Files")->count(), 1);
}

void TestFormMain::stopMidRun_data() {
    QTest::addColumn<int>("atOnce");
    QTest::addColumn<QString>("stop"); // how the user stops
    for (const int atOnce : {1, 2}) {
        // The format makes one row for each pair of a number at once and a way of stopping, six in
        // all, with the number in the name so that a failing row can be told from the others.
        const char* const at = atOnce == 1 ? "one at once" : "two at once";
        QTest::addRow("%s, Stop clicked", at) << atOnce << "click";
        QTest::addRow("%s, Esc", at) << atOnce << "esc";
        // The output window has the focus once it opens.
        QTest::addRow("%s, Esc in the output window", at) << atOnce << "esc in output";
    }
}

// As many files as run at once finish, the next as many are stopped while
// their encoders write, and the last one never starts.
void TestFormMain::stopMidRun() {
    QFETCH(int, atOnce);
    QFETCH(QString, stop);
    TFormMain& form = ShownForm();
    // Three groups of files: with 1 at once a finishes, b is stopped and c waits; with 2 at once a
    // and b finish, c and d are stopped and e waits. That makes 3 and 5 names.
    QStringList names;
    for (int i = 0; i < 2 * atOnce + 1; ++i)
        names << QStringLiteral("%1.wav").arg(QChar(u'a' + i));
    const QStringList wavs = QueueToneWavs(names);
    QVERIFY(!wavs.isEmpty());
    const QStringList mp3s = Mp3sOf(wavs);
    Control<QCheckBox>(form, "CheckBox_DeleteWAVFile")->setChecked(true);
    Control<QCheckBox>(form, "CheckBox_ShowLAMEWindow")->setChecked(stop == QLatin1String("esc in output"));
    if (atOnce > 1)
        AllowTwoAtOnce(form);
    const QString gate = m_dir->filePath(QStringLiteral("gate"));
    const QString log = m_dir->filePath(QStringLiteral("log"));
    qputenv("FAKE_LAME_MODE", "gate");
    qputenv("FAKE_LAME_GATE", gate.toUtf8());
    qputenv("FAKE_LAME_LOG", log.toUtf8());
    QPushButton* start = Control<QPushButton>(form, "Button_LAMEem");
    const QString caption = start->text();
    const QString title = form.windowTitle();
    QString captionDuringRun, titleDuringRun;
    int gaugeAtStop = -1;
    bool stopped = false;
    QTimer user;
    // Works in two steps, told apart by whether the gate exists. The first lets the first group
    // finish, the second waits until the next group is writing and then stops the run.
    connect(&user, &QTimer::timeout, [&] {
        if (stopped || !form.Running())
            return;
        if (!QFile::exists(gate)) {
            // An encoder gets its mode from the environment when it starts. The mode is therefore
            // changed after the first group has started and before the gate lets it finish; the
            // other way round, the next file could start in the old mode, find the gate open and
            // finish instead of being stopped.
            if (EncodersStarted(log) == atOnce) {
                // The first encoders may finish; those started after them hang.
                qputenv("FAKE_LAME_MODE", "hang");
                OpenGate(gate);
            }
            return;
        }
        // The second group, positions 1 to 1 or 2 to 3. Stopping before these have begun their
        // MP3s would leave no partial file whose removal could be checked.
        for (int i = atOnce; i < 2 * atOnce; ++i)
            if (!vellomar::testing::EncoderBegan(mp3s[i].toStdString()))
                return;
        // The first files are proved off the window's thread: they are
        // bookkept, and the title counts them, a moment after the next
        // encoders start.
        if (Control<QListWidget>(form, "ListBox_MP3Files")->count() < atOnce ||
            !form.windowTitle().startsWith(QStringLiteral("Vellomar - %1 of ").arg(atOnce)))
            return;
        // Set first, so that further ticks while the run winds down do not stop it a second time.
        // Caption, title and gauge are taken before the stop, because the run puts its own texts
        // back when it ends.
        stopped = true;
        captionDuringRun = start->text();
        titleDuringRun = form.windowTitle();
        gaugeAtStop = Control<QProgressBar>(form, "Gauge")->value();
        if (stop == QLatin1String("esc"))
            QTest::keyClick(&form, Qt::Key_Escape);
        else if (stop == QLatin1String("esc in output"))
            QTest::keyClick(form.Run().OutputWindow()->View(), Qt::Key_Escape);
        else
            QTest::mouseClick(start, Qt::LeftButton);
    });
    user.start(5);
    Press();
    user.stop();
    for (const char* name : {"FAKE_LAME_MODE", "FAKE_LAME_GATE", "FAKE_LAME_LOG"})
        qunsetenv(name);

    QVERIFY(stopped);
    // The gauge stays where the work stood: the files encoded and what the stopped encoders had done.
    QVERIFY(gaugeAtStop > 0);
    QVERIFY2(Control<QProgressBar>(form, "Gauge")->value() >= gaugeAtStop,
             qPrintable(QStringLiteral("%1 after, %2 before")
                            .arg(Control<QProgressBar>(form, "Gauge")->value())
                            .arg(gaugeAtStop)));
    // There is an output window only in the rows that switched it on; otherwise this is null and
    // the check is skipped. Both rectangles are in screen coordinates, and the output window must
    // not cover either list.
    if (const vellomar::EncoderOutputWindow* output = form.Run().OutputWindow()) {
        // On the offscreen platform's 800 x 600 screen too.
        for (const char* name : {"ListBox_WAVFiles", "ListBox_MP3Files"}) {
            const QListWidget* list = Control<QListWidget>(form, name);
            const QRect shown(list->mapToGlobal(QPoint()), list->size());
            QVERIFY2(!output->frameGeometry().intersects(shown), name);
        }
    }
    QCOMPARE(captionDuringRun, QStringLiteral("Stop"));
    // The title counts finished files out of all queued, followed by a percentage, as in "Vellomar
    // - 1 of 3 - 47%". The percentage depends on the moment of the stop, so the pattern accepts
    // any number there.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^Vellomar - %1 of %2 - [0-9]+%$").arg(atOnce).arg(wavs.size()))
            .match(titleDuringRun)
            .hasMatch(),
        qPrintable(titleDuringRun));
    // Both texts are compared with what they were before the run. The caption also decides what
    // the next click does, so a button left on "Stop" would be more than a blemish.
    QCOMPARE(start->text(), caption);
    QCOMPARE(form.windowTitle(), title);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(form.isVisible());
    const QString encoderLeft = vellomar::testing::ChildProcessLeft();
    QVERIFY2(encoderLeft.isEmpty(), qPrintable(QStringLiteral("an encoder is left running: ") + encoderLeft));
    // The first files end side by side and are bookkept in the order they end.
    QStringList listed = Items(Control<QListWidget>(form, "ListBox_MP3Files"));
    listed.sort();
    QCOMPARE(listed, mp3s.first(atOnce));
    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_WAVFiles")), wavs.mid(atOnce));
    // For a finished file the WAV is gone and the MP3 is there; for all others it is the other way
    // round. One comparison against the same flag covers both, once as unequal and once as equal.
    for (int i = 0; i < wavs.size(); ++i) {
        const bool finished = i < atOnce;
        QVERIFY2(QFile::exists(wavs[i]) != finished, qPrintable(wavs[i]));
        QVERIFY2(QFile::exists(mp3s[i]) == finished, qPrintable(mp3s[i]));
    }
    // The stopped files count as queued: with 1 at once b and c make 2, with 2 at once c, d and e
    // make 3. The wording changes between singular and plural, so both sentences are written out
    // in full.
    const QString notice =
        atOnce == 1
            ? QStringLiteral("1 file has been encoded and 2 files are still queued. The file that was "
                             "being encoded will be encoded again from its start.")
            : QStringLiteral("2 files have been encoded and 3 files are still queued. The 2 files that "
                             "were being encoded will be encoded again from their start.");
    QCOMPARE(m_dialogs->boxes, (QList<FakeUserDialogs::Box>{
                                   {Kind::Information, QStringLiteral("Encoding was stopped. ") + notice}}));
}

void TestFormMain::closeAnsweredAfterTheEncoderEnded_data() {
    QTest::addColumn<int>("atOnce");
    QTest::newRow("one at once") << 1;
    QTest::newRow("two at once") << 2;
}

// While the close question is up the running encoders finish; Yes then
// stops nothing that has finished: those files are bookkept as usual.
void TestFormMain::closeAnsweredAfterTheEncoderEnded() {
#ifdef _WIN32
    QSKIP("only /proc shows an encoder that has ended before it was waited for");
#endif
    QFETCH(int, atOnce);
    TFormMain& form = ShownForm();
    const QStringList wavs = QueueToneWavs(
        QStringList{QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")}.first(atOnce +
                                                                                                     1));
    QVERIFY(!wavs.isEmpty());
    const QStringList mp3s = Mp3sOf(wavs);
    if (atOnce > 1)
        AllowTwoAtOnce(form);
    const QString gate = m_dir->filePath(QStringLiteral("gate"));
    const QString log = m_dir->filePath(QStringLiteral("log"));
    qputenv("FAKE_LAME_MODE", "gate");
    qputenv("FAKE_LAME_GATE", gate.toUtf8());
    qputenv("FAKE_LAME_LOG", log.toUtf8());
    m_dialogs->questionAnswers = {true};
    bool encodersEnded = false;
    // Runs while the question is up, before the answer is given. It opens the gate and waits until
    // the encoders have ended, so the answer yes arrives when there is nothing left to stop.
    m_dialogs->onBox = [&](const FakeUserDialogs::Box& box) {
        if (box.kind != Kind::Question)
            return;
        OpenGate(gate);
        // At most 1000 tries with 10 ms between them, so about ten seconds. Sleeping blocks the
        // thread and handles no events, so the window does not learn in the meantime that its
        // encoders have ended; exactly this gap is what the test is about.
        for (int tries = 0; tries < 1000 && !encodersEnded; ++tries) {
            encodersEnded = ChildrenEnded(atOnce);
            QTest::qSleep(10);
        }
    };
    bool closed = false;
    QTimer user;
    connect(&user, &QTimer::timeout, [&] {
        // Waits until the log shows every encoder started. Asked earlier, the question could come
        // up while fewer children exist than the handler waits for.
        if (!closed && form.Running() && EncodersStarted(log) == atOnce) {
            closed = true;
            form.close();
        }
    });
    user.start(5);
    Press();
    user.stop();
    for (const char* name : {"FAKE_LAME_MODE", "FAKE_LAME_GATE", "FAKE_LAME_LOG"})
        qunsetenv(name);

    QVERIFY(encodersEnded);
    QVERIFY(!form.isVisible());
    QCOMPARE(m_dialogs->boxes.size(), 1);                                       // the question alone
    QStringList listed = Items(Control<QListWidget>(form, "ListBox_MP3Files")); // in the order they ended
    listed.sort();
    // The finished files are listed as after a normal run, though the user chose to stop. The last
    // file was never started and alone stays queued.
    QCOMPARE(listed, mp3s.first(atOnce));
    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_WAVFiles")), wavs.mid(atOnce));
    for (int i = 0; i < atOnce; ++i)
        QVERIFY2(QFileInfo(mp3s[i]).size() > 1000, qPrintable(mp3s[i])); // whole, not removed
    // Deleting was not switched on, so the WAVs of the finished files must be there too.
    for (const QString& wav : wavs)
        QVERIFY(QFile::exists(wav));
}

void TestFormMain::failedFileStaysQueued_data() {
    QTest::addColumn<int>("atOnce");
    QTest::newRow("one at once") << 1;
    QTest::newRow("two at once") << 2;
}

// The middle file's header claims no audio: its MP3 falls short of the
// recording and the file does not go through.
void TestFormMain::failedFileStaysQueued() {
    QFETCH(int, atOnce);
    TFormMain& form = ShownForm();
    const QStringList wavs =
        QueueToneWavs({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")});
    QVERIFY(!wavs.isEmpty());
    // Done after queueing and only to the header, so the file itself remains in place and is taken
    // by the run like any other.
    QVERIFY(vellomar::testing::SetWavDataSize(wavs[1].toStdString(), 0));
    if (atOnce > 1)
        AllowTwoAtOnce(form);
    Press();

    // The files before and after the bad one went through, so one failure does not end the run.
    // Only the failed file is still queued and can be tried again.
    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_WAVFiles")), QStringList{wavs[1]});
    const QStringList mp3s = Mp3sOf(wavs);
    QStringList listed = Items(Control<QListWidget>(form, "ListBox_MP3Files")); // in the order they ended
    listed.sort();
    QCOMPARE(listed, (QStringList{mp3s[0], mp3s[2]}));
    // The failed file has gone through too: the gauge is full.
    QCOMPARE(Control<QProgressBar>(form, "Gauge")->value(), Control<QProgressBar>(form, "Gauge")->maximum());
    QCOMPARE(m_dialogs->boxes.size(), 1);
    QCOMPARE(m_dialogs->boxes[0].kind, Kind::Warning);
    // Only the first line of the message is compared here. failedRunShowsEachReasonInTheDetails()
    // checks a whole one.
    QCOMPARE(m_dialogs->boxes[0].text.section(u'\n', 0, 0),
             QStringLiteral("The encoding of 1 of 3 WAV files did not succeed!"));
    QVERIFY2(m_dialogs->boxes[0].details.startsWith(wavs[1] + QStringLiteral(": ")),
             qPrintable(m_dialogs->boxes[0].details));
}

// The "outcome" of each line of a run's report, by source.
static QMap<QString, QString> OutcomesOf(const QString& report) {
    // The report holds one JSON object per line, so each line is parsed by itself. The empty piece
    // after the last line end and any line that is not an object give an empty object and are
    // passed over. An unreadable report gives an empty map, which then fails the caller's
    // comparisons. If a source appears twice, its later line counts.
    QMap<QString, QString> outcomes;
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return outcomes;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (!object.isEmpty())
            outcomes.insert(object.value(QStringLiteral("source")).toString(),
                            object.value(QStringLiteral("outcome")).toString());
    }
    return outcomes;
}

// A file that stays queued says what became of its recording, in the queue
// (icon, tooltip, a screen reader's description, struck through when gone)
// and in the report: left to the run that holds its MP3 name, gone, or
// failed and kept. The next run that takes a row marks it anew.
void TestFormMain::failedRowsSayWhatBecameOfTheirRecordings() {
    using vellomar::QueueRowLook;
    TFormMain& form = ShownForm();
    // The reports go into a folder of their own, which is removed with this object. It has to live
    // until the last report has been read, here after the second run.
    const QTemporaryDir reports;
    form.SetReportsFolder(reports.path());
    const QStringList wavs =
        QueueToneWavs({QStringLiteral("held.wav"), QStringLiteral("cut.wav"), QStringLiteral("good.wav")});
    QVERIFY(!wavs.isEmpty());
    const QString& held = wavs[0];
    const QString& cut = wavs[1];
    QVERIFY(vellomar::testing::SetWavDataSize(cut.toStdString(), 0)); // its MP3 falls short: failed, kept
    // This file is never written. A path without a file is all the run has to see in order to
    // treat the recording as gone.
    const QString gone = m_dir->filePath(QStringLiteral("gone.wav")); // as if another run had taken it
    // Replaces the queue set above so that the missing file stands between the others. The indexes
    // used below follow this order: held 0, gone 1, cut 2.
    SetQueue({held, gone, cut, wavs[2]});
    // To the window's run, a claim of another owner is another run's, whatever process holds it.
    vellomar::NameClaim other = vellomar::NameClaim::Take(Mp3sOf({held})[0].toStdString());
    // Without a claim that is really held, the first file would simply be encoded and the test
    // would look at the wrong case.
    QVERIFY(other.Held());
    Press();

    // What is expected of each row that stays: its look, the status that a screen reader and the
    // report window show, a part of the reason, and the outcome in the report file. The failed row
    // names no part of a reason, so for it only the beginning of the tooltip is checked.
    const struct {
        const QString& wav;
        QueueRowLook look;
        QString status;
        QString reasonPart;
        QString outcome;
    } rows[] = {
        {held, QueueRowLook::LeftToAnotherRun, QStringLiteral("failed, left to another run"),
         QStringLiteral("its MP3 name is held by another run"), QStringLiteral("left to another run")},
        {gone, QueueRowLook::Gone, QStringLiteral("failed, gone"), QStringLiteral("is no longer there"),
         QStringLiteral("gone")},
        {cut, QueueRowLook::Failed, QStringLiteral("failed"), QString(), QStringLiteral("failed")},
    };
    QListWidget* queue = Control<QListWidget>(form, "ListBox_WAVFiles");
    QCOMPARE(Items(queue), (QStringList{held, gone, cut}));
    // Read before the second run, after which LastReport() names another report.
    const QMap<QString, QString> outcomes = OutcomesOf(form.LastReport());
    QMap<QString, QString> shown; // the report table's result, by file
    for (const vellomar::ReportRow& row : vellomar::ReadReport(form.LastReport()))
        shown.insert(row.File, row.Result);
    for (int i = 0; i < 3; ++i) {
        const QListWidgetItem* item = queue->item(i);
        QCOMPARE(vellomar::RowLookOf(*item), rows[i].look);
        QCOMPARE(item->data(Qt::AccessibleDescriptionRole).toString(), rows[i].status);
        // The tooltip puts the status before the reason, as in "failed, gone: " followed by the
        // explanation. The same status alone serves as the description, so what is seen and what
        // is read aloud agree.
        const QString tip = item->data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(rows[i].status + QStringLiteral(": ")) && tip.contains(rows[i].reasonPart),
                 qPrintable(tip));
        // Struck through, no icon, where there is no file any more; an icon where there is one.
        QCOMPARE(item->font().strikeOut(), rows[i].look == QueueRowLook::Gone);
        // Bold type is the mark of a row being encoded. It must be taken off when the run ends,
        // also for a file that failed.
        QVERIFY(!item->font().bold());
        QCOMPARE(item->data(Qt::DecorationRole).isValid(), rows[i].look != QueueRowLook::Gone);
        QCOMPARE(outcomes.value(rows[i].wav), rows[i].outcome);
        QCOMPARE(shown.value(rows[i].wav), rows[i].status);
    }
    QCOMPARE(outcomes.value(wavs[2]), QStringLiteral("encoded"));
    QCOMPARE(shown.value(wavs[2]), QStringLiteral("encoded"));
    // A warning only where the recording failed: a file left to another run is no fault.
    const auto iconOf = [queue](int row) { return queue->item(row)->icon().pixmap(16).toImage(); };
    // Icons cannot be compared with each other, so both are drawn at 16 pixels and their images
    // compared. The last check makes sure that the two standard icons differ in this style; were
    // they alike, the comparisons before it would say nothing.
    const auto standard = [queue](QStyle::StandardPixmap which) {
        return queue->style()->standardIcon(which).pixmap(16).toImage();
    };
    QCOMPARE(iconOf(2), standard(QStyle::SP_MessageBoxWarning));
    QCOMPARE(iconOf(0), standard(QStyle::SP_MessageBoxInformation));
    QVERIFY(iconOf(0) != iconOf(2));

    // The other run has let go of the name: the file goes through, the others are marked again.
    other.Release();
    // A second run over the three rows that stayed. The released file now goes through and leaves
    // the queue, which moves the other two up to rows 0 and 1.
    Press();
    QCOMPARE(Items(queue), (QStringList{gone, cut}));
    QCOMPARE(vellomar::RowLookOf(*queue->item(0)), QueueRowLook::Gone);
    QVERIFY(queue->item(0)->font().strikeOut());
    QCOMPARE(vellomar::RowLookOf(*queue->item(1)), QueueRowLook::Failed);
    // Asks for the report anew and so reads that of the second run, in which the same file has
    // another outcome.
    QCOMPARE(OutcomesOf(form.LastReport()).value(held), QStringLiteral("encoded"));
}

// A run with a failure writes its report into the reports folder; "Show
// report" shows it as a table, the failed file with its reason and no MP3.
void TestFormMain::closingBoxShowsTheReport() {
    TFormMain& form = ShownForm();
    const QTemporaryDir reports;
    form.SetReportsFolder(reports.path());
    const QStringList wavs =
        QueueToneWavs({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")});
    QVERIFY(!wavs.isEmpty());
    QVERIFY(vellomar::testing::SetWavDataSize(wavs[1].toStdString(), 0));
    // The answer is the position of the button in the list offered: 0 opens the folder, 1 shows
    // the report.
    m_dialogs->choiceAnswers = {1};
    Press();

    QCOMPARE(m_dialogs->choicesOffered,
             (QList<QStringList>{{QStringLiteral("Open folder"), QStringLiteral("Show report")}}));
    QCOMPARE(m_dialogs->boxes.size(), 1);
    QCOMPARE(m_dialogs->boxes[0].kind, Kind::Warning);
    QVERIFY(m_dialogs->openedUrls.isEmpty());
    const QString report = form.LastReport();
    // Both sides are made absolute, so the comparison is about the folder and not about how its
    // path is written.
    QCOMPARE(QFileInfo(report).absolutePath(), QDir(reports.path()).absolutePath());
    QVERIFY2(QFileInfo(report).fileName().startsWith(QStringLiteral("run-")), qPrintable(report));

    const QList<vellomar::ReportRow> rows = vellomar::ReadReport(report);
    QCOMPARE(rows.size(), 3);
    for (const vellomar::ReportRow& row : rows) {
        // Rows are matched by their file, not by position, so the order in the report is left
        // open. Reason and size exclude each other: a failed file has a reason and no MP3 to
        // measure, an encoded one has a size and no reason. The time taken is given for both.
        const bool failed = row.File == wavs[1];
        QCOMPARE(row.Result, failed ? QStringLiteral("failed") : QStringLiteral("encoded"));
        QCOMPARE(row.Reason.isEmpty(), !failed);
        QCOMPARE(row.Size.isEmpty(), failed);
        QVERIFY(!row.TimeTaken.isEmpty());
    }
    // The window is looked up as a child of the form, by class and name. The table in it has to
    // show the same three files that ReadReport() found.
    auto* window = form.findChild<vellomar::ReportWindow*>(QStringLiteral("ReportWindow"));
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QTableWidget* table = window->Table();
    QCOMPARE(table->rowCount(), 3);
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    QCOMPARE(headers, (QStringList{"File", "Result", "Reason", "Length", "Time taken", "Size", "Bitrate"}));
    QStringList files;
    for (int row = 0; row < 3; ++row)
        files << table->item(row, 0)->text();
    // Sorted because the order of the rows is not part of this test. The WAV names were queued in
    // alphabetical order, so that list needs no sorting.
    files.sort();
    QCOMPARE(files, wavs);
}

// "Open folder" asks the desktop to open the MP3s' folder, through the dialogs.
void TestFormMain::closingBoxOpensTheMp3Folder() {
    ShownForm();
    const QStringList wavs = QueueToneWavs({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
    QVERIFY(!wavs.isEmpty());
    m_dialogs->choiceAnswers = {0};
    Press();

    QCOMPARE(m_dialogs->boxes, (QList<FakeUserDialogs::Box>{{Kind::Information, kFinished}}));
    QCOMPARE(m_dialogs->choicesOffered.size(), 1);
    QCOMPARE(m_dialogs->choicesOffered[0].value(0), QStringLiteral("Open folder"));
    // The MP3s were put beside their WAVs, so the folder to open is the test's own. It is given as
    // a file URL, which is what a desktop is asked to open.
    QCOMPARE(m_dialogs->openedUrls, QList<QUrl>{QUrl::fromLocalFile(QDir(m_dir->path()).absolutePath())});

    // A desktop that cannot open it says so.
    QueueToneWavs({QStringLiteral("c.wav")});
    // Empties the record, so that in the second run box 0 is the closing notice and box 1 the
    // complaint about the folder that could not be opened.
    m_dialogs->boxes.clear();
    m_dialogs->openUrlResult = false;
    m_dialogs->choiceAnswers = {0};
    Press();
    // value() gives a default box when there is no second one, so a missing complaint fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(m_dialogs->boxes.value(1).kind, Kind::Error);
}

// A run that made no MP3 offers no folder, and the report only.
void TestFormMain::closingBoxOffersNoFolderWithoutMp3s() {
    ShownForm();
    const QStringList wavs = QueueToneWavs({QStringLiteral("a.wav")});
    QVERIFY(!wavs.isEmpty());
    QVERIFY(vellomar::testing::SetWavDataSize(wavs[0].toStdString(), 0));
    Press();
    // With no MP3 the folder's button is missing and the report moves to position 0. The meaning
    // of an answer therefore depends on what was offered.
    QCOMPARE(m_dialogs->choicesOffered, (QList<QStringList>{{QStringLiteral("Show report")}}));
    QVERIFY(m_dialogs->openedUrls.isEmpty());
}

// SIGTERM during a run, as at a logout: the run stops as the user's stop
// does, without a question or a box, and the window closes.
void TestFormMain::signalToTheProgramStopsTheRun() {
#ifdef _WIN32
    QSKIP("Windows has no SIGTERM to send to a window program");
#else
    TFormMain& form = ShownForm();
    // By default SIGTERM ends a process at once. This object, tied to the window's run, has to
    // exist before the signal is sent and until the run is over, or the test program itself would
    // be killed.
    const vellomar::UnchosenEnds ends(form.Run());
    const QStringList wavs = QueueToneWavs({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
    QVERIFY(!wavs.isEmpty());
    const QStringList mp3s = Mp3sOf(wavs);
    Control<QCheckBox>(form, "CheckBox_DeleteWAVFile")->setChecked(true);
    qputenv("FAKE_LAME_MODE", "hang");
    bool signalled = false;
    QTimer logout;
    connect(&logout, &QTimer::timeout, [&] {
        // Waits until the encoder has begun its MP3, so that there is a running process and a
        // partial file to clear away. The flag keeps the signal from being sent more than once.
        if (!signalled && vellomar::testing::EncoderBegan(mp3s[0].toStdString())) {
            signalled = true;
            ::kill(::getpid(), SIGTERM);
        }
    });
    logout.start(5);
    Press();
    logout.stop();
    qunsetenv("FAKE_LAME_MODE");

    QVERIFY(signalled);
    QVERIFY(!form.isVisible());
    // Nobody may be there to answer at a logout, so not even the notice about a stopped run is
    // shown.
    QVERIFY(m_dialogs->boxes.isEmpty());
    const QString encoderLeft = vellomar::testing::ChildProcessLeft();
    QVERIFY2(encoderLeft.isEmpty(), qPrintable(QStringLiteral("an encoder is left running: ") + encoderLeft));
    // Both files stay queued and keep their WAVs, although deleting was switched on, and no MP3 is
    // left, neither the one begun nor that of the file never started.
    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_WAVFiles")), wavs);
    for (int i = 0; i < wavs.size(); ++i) {
        QVERIFY(QFile::exists(wavs[i]));
        QVERIFY2(!QFile::exists(mp3s[i]), qPrintable(mp3s[i]));
    }
#endif
}

void TestFormMain::accessibleNames_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    // Lists, edits and the gauge have no caption and must take the text of the label beside them.
    // Buttons and check boxes use their own caption, and the spin button carries a description, as
    // there is no label for it.
    const std::pair<const char*, const char*> rows[] = {
        {"ListBox_WAVFiles", "WAV file(s) to encode"},
        {"ListBox_MP3Files", "Encoded MP3 file(s)"},
        {"Gauge", "Progress"},
        {"SpinButton", "Moves the current WAV file up or down"},
        {"Button_LAMEem", "LAME `em!!"},
        {"ComboBox_Bitrate", "Bitrate"},
        {"ComboBox_Output", "Output"},
        {"SpinEdit_EncodesAtOnce", "Encodes at once"},
        {"CheckBox_ShowLAMEWindow", "Show LAME Window"},
        {"ComboBox_VBRQuality", "VBR Quality"},
        {"ComboBox_MinVBR", "Min VBR"},
        {"ComboBox_MaxVBR", "Max VBR"},
        {"Edit_ID3Title", "Title"},
        {"Edit_ID3Artist", "Artist"},
        {"Edit_ID3Album", "Album"},
        {"ComboBox_ID3Genre", "Genre"},
        {"Edit_ID3Year", "Year"},
        {"Edit_ID3Comment", "Comment"},
    };
    for (const auto& [control, name] : rows)
        QTest::newRow(control) << QString::fromLatin1(control) << QString::fromUtf8(name);
}

// What a screen reader calls each control: its caption or its label's text,
// never the title of the group it sits in.
void TestFormMain::accessibleNames() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QWidget* widget = m_form->findChild<QWidget*>(control);
    QVERIFY(widget);
    // Qt keeps and owns the interface, so it is not deleted here. Null would mean that a screen
    // reader cannot see the control at all.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void TestFormMain::windowIcon() {
    if (!QImageReader::supportedImageFormats().contains("svg"))
        QSKIP("Qt's SVG plugin (Debian: libqt6svg6) is not installed");
    // An icon whose image cannot be loaded gives a null pixmap. Drawing an SVG needs a plugin, so
    // the test is skipped without it instead of blaming the program.
    QVERIFY(!m_form->windowIcon().pixmap(32, 32).isNull());
}

void TestFormMain::runInputGuardDropsInputOutsideTheOutputWindow() {
    // Uses plain widgets instead of the form, so that the guard is tested by itself. One window
    // stands for the main window, the other for the output window that stays usable during a run.
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("x"), &window);
    QWidget usable;
    auto* usableButton = new QPushButton(QStringLiteral("y"), &usable);
    int clicks = 0, usableClicks = 0;
    connect(button, &QPushButton::clicked, [&] { ++clicks; });
    connect(usableButton, &QPushButton::clicked, [&] { ++usableClicks; });
    {
        // The guard works from its construction to the end of this block. The button outside gets
        // a click and the space key, both of which would press it, and must react to neither,
        // while the usable one must react to its click.
        const vellomar::RunInputGuard guard(&usable);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        QTest::mouseClick(usableButton, Qt::LeftButton);
    }
    QCOMPARE(clicks, 0);
    QCOMPARE(usableClicks, 1);
    QTest::mouseClick(button, Qt::LeftButton); // the guard is gone with the run
    QCOMPARE(clicks, 1);

    // A modal box shown during the run (the question on closing) can be
    // answered, also by input that reaches its window first, as real input does.
    QDialog box;
    // Set before the dialog is shown, since modality takes effect only on showing.
    box.setWindowModality(Qt::ApplicationModal);
    auto* yes = new QPushButton(QStringLiteral("Yes"), &box);
    yes->setGeometry(10, 10, 80, 30);
    int answers = 0;
    connect(yes, &QPushButton::clicked, [&] { ++answers; });
    box.show();
    // The window behind the dialog exists only once it has been shown, and the click below is sent
    // to that window.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    {
        // The guard is given no usable window this time. The dialog must still get its input,
        // because a run that asks a question and drops the answer could never go on.
        const vellomar::RunInputGuard guard(nullptr);
        // Sent to the window and not to the button, so Qt itself has to find the button under the
        // point. The button is the dialog's direct child, so its place is already in window
        // coordinates: 10, 10, 80 by 30 has its centre at 49, 24.
        QTest::mouseClick(box.windowHandle(), Qt::LeftButton, Qt::NoModifier, yes->geometry().center());
    }
    QCOMPARE(answers, 1);
}

void TestFormMain::showLameWindowShowsEncoderOutput() {
#ifdef _WIN32
    // The only test here that runs a real encoder. On Windows its path comes from the environment;
    // if that is not set or the file is missing, the test is skipped.
    const QString lame = qEnvironmentVariable("VELLOMAR_WINDOWS_LAME");
#else
    const QString lame = QStringLiteral("/usr/bin/lame");
#endif
    if (!QFile::exists(lame))
        QSKIP("no lame");
    TFormMain& form = ShownForm();
    const QWidget& ui = form;
    const QString wav = QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("tone.wav")));
    QVERIFY(vellomar::testing::WriteToneWav(wav.toStdString(), 0.2));
    Control<QLabel>(ui, "Label_Location")->setText(lame);
    // The lists are set by position so that the command line is complete. Position 8 of the
    // bitrate list is 128 kbit/s, as dropDownLists_data() shows.
    Control<QComboBox>(ui, "ComboBox_Bitrate")->setCurrentIndex(8);
    Control<QComboBox>(ui, "ComboBox_Output")->setCurrentIndex(2);
    Control<QComboBox>(ui, "ComboBox_VBRQuality")->setCurrentIndex(5);
    Control<QComboBox>(ui, "ComboBox_MinVBR")->setCurrentIndex(8);
    Control<QComboBox>(ui, "ComboBox_MaxVBR")->setCurrentIndex(8);
    Control<QCheckBox>(ui, "CheckBox_ShowLAMEWindow")->setChecked(true);
    SetQueue({wav});
    Press();

    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("tone.mp3"))));
    auto* window = form.findChild<vellomar::EncoderOutputWindow*>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // lame's own progress display, read as a terminal shows it, under the file's header.
    const QString text = window->Text();
    // The header has to be the very first text in the window, directly followed by lame's own
    // first line.
    QVERIFY2(text.startsWith(QStringLiteral("==== File 1 of 1: ") + wav + QStringLiteral("\nLAME 3.100")),
             qPrintable(text));
    // 0x1B is the escape character that begins a terminal's control sequences. lame uses them to
    // redraw its progress, so the window must carry them out and not show them as text.
    QVERIFY2(!text.contains(QChar(0x1B)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Writing LAME Tag...done")), qPrintable(text));
    // The title must end at 100% and not stay at the last progress line that happened to arrive
    // before the end.
    QCOMPARE(window->windowTitle(), QStringLiteral("LAME - file 1 of 1 (tone.wav) - 100%"));
}

void TestFormMain::switchTogglesMode() {
    // The caption of the start button is itself the mode; two clicks on the switch have to lead
    // back to the first caption.
    QPushButton* start = Control<QPushButton>(*m_form, "Button_LAMEem");
    QPushButton* toggle = Control<QPushButton>(*m_form, "Button_Switch");
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(start->text(), QStringLiteral("Show Parameters!!"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(start->text(), QStringLiteral("LAME `em!!"));
    // The switch compares the caption exactly, unlike the start button. With the mark in front it
    // is not the start caption, so the click sets the start caption instead of going over to the
    // parameters.
    start->setText(QStringLiteral("&LAME `em!!")); // not byte for byte the start caption
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(start->text(), QStringLiteral("LAME `em!!"));
}

void TestFormMain::readSettingsVBRMethod() {
    using vellomar::VBRMethodKind;
    const QWidget& ui = *m_form;
    // Neither button is set on a new form, and this must come out as no method instead of one of
    // the two.
    QCOMPARE(m_form->ReadSettings().VBRMethod, VBRMethodKind::None);
    Control<QRadioButton>(ui, "RadioButton_VBRMinMax")->setChecked(true);
    QCOMPARE(m_form->ReadSettings().VBRMethod, VBRMethodKind::MinMax);
    Control<QRadioButton>(ui, "RadioButton_QualitySwitch")->setChecked(true);
    // Setting one button has to release the other, or ReadSettings() would find two methods chosen
    // at once.
    QVERIFY(!Control<QRadioButton>(ui, "RadioButton_VBRMinMax")->isChecked());
    QCOMPARE(m_form->ReadSettings().VBRMethod, VBRMethodKind::QualitySwitch);

    Control<QComboBox>(ui, "ComboBox_ID3Genre")->setCurrentIndex(59);
    Control<QLineEdit>(ui, "Edit_ID3Title")->setText(QStringLiteral("Caf\u00e9"));
    Control<QLabel>(ui, "Label_Location")->setText(QStringLiteral("/opt/lame"));
    // Read once after all changes, as the settings are a copy of what the controls hold at that
    // moment.
    const vellomar::TEncodeSettings settings = m_form->ReadSettings();
    QCOMPARE(settings.ID3Genre, 59);
    // No bitrate was chosen, so the index of an empty choice comes through unchanged. The genre is
    // its position as well, 59 being the entry "Top ".
    QCOMPARE(settings.Bitrate, -1);
    // Text leaves the window as UTF-8: the one character U+00E9 becomes the two bytes C3 A9.
    QCOMPARE(settings.ID3Title, std::string("Caf\xC3\xA9"));
    QCOMPARE(settings.Location, std::string("/opt/lame"));
    // The single blank that the label has from the start is passed on as it is, so whoever uses
    // this setting must expect a blank and not an empty text.
    QCOMPARE(settings.WAVDir, std::string(" "));
}

// The rule behind the rows: a single mark is dropped and a doubled one stands for one real
// character. Read from the left, "&&&x" gives "&" for the first two, loses the third and keeps the
// x. A mark at the very end has nothing to mark and is dropped as well.
void TestFormMain::stripAccelerators_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "LAME `em!!"
                           << "LAME `em!!";
    QTest::newRow("leading mark") << "&LAME `em!!"
                                  << "LAME `em!!";
    QTest::newRow("inner mark") << "Show &Parameters!!"
                                << "Show Parameters!!";
    QTest::newRow("doubled") << "R&&B"
                             << "R&B";
    QTest::newRow("doubled then mark") << "&&&x"
                                       << "&x";
    QTest::newRow("trailing mark") << "x&"
                                   << "x";
}

void TestFormMain::stripAccelerators() {
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QCOMPARE(vellomar::StripAccelerators(caption), shown);
}

// Supplies the main function of this test program. The class is declared in a source file, so the
// output of Qt's moc has to be included after it, or its slots and meta-object would be missing
// when linking.
VELLOMAR_QTEST_MAIN(TestFormMain)

#include "test_form_main.moc"
