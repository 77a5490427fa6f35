// The window in German: every page's captions from the catalogue, each one
// whole in the fixed window, and the boxes of a run in German. The same
// program runs under QT_SCALE_FACTOR=2 (test_form_german_200).

#include "AppTranslation.h"
#include "CaptionSpace.h"
#include "QtTestMain.h"
#include "ShownFormTest.h"
#include "TFormMain.h"
#include "WavWriter.h"

#include <QHash>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

using vellomar::TFormMain;
using vellomar::testing::CaptionAt;
using vellomar::testing::CaptionSpace;
using vellomar::testing::FakeUserDialogs;
using vellomar::testing::ShowsPath;
using vellomar::testing::TextOf;
using Kind = FakeUserDialogs::Kind;

namespace {

// Sets the program's language first and then has Qt follow it. UseLanguage returns the language it
// settled on, so a missing German catalogue fails here and not later as a row of wrong captions.
// The function must return void, as QCOMPARE leaves it with a plain return on failure.
void UseGerman() {
    QCOMPARE(vellomar::UseLanguage({"de"}, {VELLOMAR_LOCALE_DIR}), std::string("de"));
    vellomar::UseLanguageInQt();
}

void UseEnglishEverywhere() {
    vellomar::UseEnglish();
    vellomar::UseLanguageInQt();
}

} // namespace

// The language belongs to the process, not to the form, and a form takes its captions when it is
// created. So each test picks the language first and creates the form after; a test that wants
// another language destroys the form from init() and makes a new one.
class TestFormGerman : public vellomar::testing::ShownFormTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void captionsOfEveryPage_data();
    void captionsOfEveryPage();
    void captionsWholeInTheFixedWindow();
    void queueCountFits();
    void boxesOfARun();
    void switchWorksInGerman();
    void englishWhereNoCatalogueIs();

private:
    // Null where the form has no control of that name. The form owns what is returned, so the
    // pointer must not be used after DestroyForm().
    QWidget* Named(const QString& name) const { return m_form->findChild<QWidget*>(name); }
};

void TestFormGerman::init() {
    UseGerman();
    QVERIFY(CreateForm());
}

// Runs after a failed test too. It leaves the language as it is, since init() sets German again
// before the next form.
void TestFormGerman::cleanup() {
    DestroyForm();
}

void TestFormGerman::cleanupTestCase() {
    UseEnglishEverywhere();
}

// Each row pairs a control's object name with the whole German caption expected on it. The
// controls are labels, buttons, check boxes and a group box, which is why the test reads them
// through TextOf and not through one widget class.
void TestFormGerman::captionsOfEveryPage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Main page
    QTest::newRow("queue") << "Label_WAV"
                           << "Dateien zum Kodieren";
    QTest::newRow("add") << "Button_AddWAV"
                         << "WAV-Dateien hinzufügen";
    QTest::newRow("start") << "Button_LAMEem"
                           << "LAME los!!";
    QTest::newRow("switch") << "Button_Switch"
                            << "LAME/Parameter wechseln";
    // Settings page
    QTest::newRow("primary") << "GroupBox_Settings1"
                             << "Grundeinstellungen";
    QTest::newRow("browse") << "Button_BrowseLAME"
                            << "Wählen";
    QTest::newRow("delete") << "CheckBox_DeleteWAVFile"
                            << "WAV-Datei löschen";
    QTest::newRow("at once") << "Label_EncodesAtOnce"
                             << "Parallel kodieren";
    QTest::newRow("skip") << "CheckBox_SkipEncoded"
                          << "Schon kodierte Dateien überspringen";
    QTest::newRow("save") << "Button_SaveSettings"
                          << "Einstellungen speichern";
    // About page
    QTest::newRow("risk") << "Label_About3"
                          << "Sie benutzen dieses Programm auf eigene Gefahr!";
    QTest::newRow("author") << "Label_About1"
                            << "Vellomar wurde im Jahr 2000 von Jonas Vellmar geschrieben.";
}

void TestFormGerman::captionsOfEveryPage() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    const QWidget* control = Named(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(TextOf(control), text);

    // From here on the checks do not depend on the row; they cover the tabs, the title, the gauge
    // and a tooltip.
    const auto* pages = m_form->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    QVERIFY(pages);
    QCOMPARE(pages->tabText(0), QStringLiteral("Start"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Einstellungen"));
    QCOMPARE(pages->tabText(2), QStringLiteral("Über"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Vellomar 1.0.2 von Jonas Vellmar"));
    // Qt puts the percentage in place of %p and keeps the rest, so half way the gauge reads "50
    // %", with the space German sets before the sign.
    QCOMPARE(Control<QProgressBar>(*m_form, "Gauge")->format(), QStringLiteral("%p %"));
    QCOMPARE(
        Named(QStringLiteral("CheckBox_BlockTypeControl"))->toolTip(),
        QStringLiteral("Ist „Blocktyp-Steuerung“ nicht gesetzt, wird LAME mit der Option „-d“ gestartet"));
}

// Every caption whole; a caption that grew for German stays inside its
// parent and clear of every control it was clear of in English.
void TestFormGerman::captionsWholeInTheFixedWindow() {
#ifdef _WIN32
    QSKIP("the captions are measured with the Linux desktop's fonts; a Windows program's are the system's");
#endif
    // init() has already made a German form. It gives way to an English one, whose geometries are
    // the measure for the German one made after it.
    DestroyForm();
    UseEnglishEverywhere();
    QVERIFY(CreateForm());
    QVERIFY(ShowForm());
    const QSize englishSize = m_form->size();
    // Kept by object name and as plain rectangles, because the English widgets are gone by the
    // time of the comparison. Names have to be unique in the form: a repeated one would keep only
    // the rectangle inserted last.
    QHash<QString, QRect> english;
    for (const QWidget* control : m_form->findChildren<QWidget*>())
        if (!control->objectName().isEmpty())
            english.insert(control->objectName(), control->geometry());
    DestroyForm();
    UseGerman();
    QVERIFY(CreateForm());
    TFormMain& form = ShownForm();
    QCOMPARE(form.size(), englishSize); // no page grew the window
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2"))
        QCOMPARE(form.devicePixelRatioF(), 2.0);

    int captions = 0;
    QStringList cut; // all of them at once, for the translator
    for (const QWidget* control : form.findChildren<QWidget*>()) {
        // Sets the width the caption needs against the room it has at the control's present width.
        // Controls without text, and those showing a path, are no captions and are passed over.
        const CaptionSpace space = CaptionAt(control, control->width());
        if (space.text == 0 || ShowsPath(control))
            continue;
        ++captions;
        const QByteArray name = control->objectName().toUtf8();
        if (space.Cut())
            cut << QStringLiteral("%1 \"%2\" (%3 px of text in %4 px)")
                       .arg(control->objectName(), TextOf(control))
                       .arg(space.text)
                       .arg(space.room);
        // Only a control that has moved or changed size since English can have run into something
        // new; the rest need no further check.
        if (!english.contains(control->objectName()) || english[control->objectName()] == control->geometry())
            continue;
        const QWidget* parent = control->parentWidget();
        // A child's geometry is in its parent's coordinates, as contentsRect() is, so the two
        // compare directly. QRect::right() is the last pixel inside: a child at x 10 and 90 wide
        // ends at 99 and still fits a parent 100 wide without margins.
        const QRect inside = parent->contentsRect();
        QVERIFY2(control->x() >= inside.left() && control->geometry().right() <= inside.right(),
                 name + " left its parent");
        // Direct children only: they share one coordinate system, while rectangles of deeper
        // widgets would not compare.
        for (const QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (sibling == control || !english.contains(sibling->objectName()))
                continue;
            // Means overlapping, not lying edge to edge: a control covering x 0 to 99 does not
            // intersect one that begins at 100. Pairs that already overlapped in English are
            // accepted as they are.
            const bool touchedInEnglish =
                english[control->objectName()].intersects(english[sibling->objectName()]);
            QVERIFY2(touchedInEnglish || !control->geometry().intersects(sibling->geometry()),
                     name + " grew over " + sibling->objectName().toUtf8());
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("cut: ") + cut.join(QStringLiteral("; "))));
    // Without this, a walk that found no captions would pass with nothing cut.
    QVERIFY(captions > 50); // the walk reached the pages
}

// The count beside the queue's caption, in German and whole.
void TestFormGerman::queueCountFits() {
    TFormMain& form = ShownForm();
    auto* queue = Control<QListWidget>(form, "ListBox_WAVFiles");
    for (const QString& name : {QStringLiteral("a.wav"), QStringLiteral("b.wav")}) {
        // Two files of 61 seconds make 122 seconds, which the label has to show as 2:02.
        QVERIFY(vellomar::testing::WriteSilentWav(m_dir->filePath(name).toStdString(), 61));
        queue->addItem(m_dir->filePath(name));
    }
    const auto* count = Control<QLabel>(form, "Label_QueueSize");
    // The count may come some time after the files are added, so the test waits for it, and
    // measures only when the final text stands.
    QVERIFY(QTest::qWaitFor([count] { return count->text() == QStringLiteral("2 Dateien, 2:02"); }, 10000));
    const CaptionSpace space = CaptionAt(count, count->width());
    QVERIFY2(!space.Cut(),
             qPrintable(QStringLiteral("%1 px of text in %2 px").arg(space.text).arg(space.room)));
}

void TestFormGerman::boxesOfARun() {
    TFormMain& form = ShownForm();
    auto* start = Control<QPushButton>(form, "Button_LAMEem");
    // With no encoder set, the press must give this one error box and nothing more.
    Control<QLabel>(form, "Label_Location")->clear();
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(m_dialogs->boxes,
             (QList<FakeUserDialogs::Box>{
                 {Kind::Error, QStringLiteral("Sie müssen den Ort von LAME.EXE angeben!")}}));

    // Boxes are compared as a whole list, so the error from the first press has to go before the
    // second.
    m_dialogs->boxes.clear();
    const QString wav = m_dir->filePath(QStringLiteral("a.wav"));
    QVERIFY(vellomar::testing::WriteSilentWav(wav.toStdString(), 0.1));
    Control<QLabel>(form, "Label_Location")->setText(qEnvironmentVariable("VELLOMAR_FAKE_LAME"));
    Control<QListWidget>(form, "ListBox_WAVFiles")->addItem(wav);
    // The fake encoder takes its mode from the environment it inherits, so this must be set before
    // the press. It is unset before the comparison, because a failing QCOMPARE returns at once and
    // would leave later tests with a failing encoder.
    qputenv("FAKE_LAME_MODE", "fail");
    QTest::mouseClick(start, Qt::LeftButton);
    qunsetenv("FAKE_LAME_MODE");
    // One file, one failure: 0 encoded, 0 deleted, 1 kept. The counts also try the plural forms,
    // as German says "0 WAV-Dateien" but "1 WAV-Datei". The last string is the detail, the file's
    // path with its reason.
    QCOMPARE(
        m_dialogs->boxes,
        (QList<FakeUserDialogs::Box>{
            {Kind::Warning,
             QStringLiteral("Bei 1 von 1 WAV-Datei ist die Kodierung fehlgeschlagen!\n0 WAV-Dateien wurden "
                            "kodiert, 0 WAV-Dateien wurden gelöscht und 1 WAV-Datei wurde behalten."),
             wav + QStringLiteral(": der Encoder endete mit dem Exit-Status 1")}}));
}

// The start button's mode is told by its caption, which the core compares in the same language.
void TestFormGerman::switchWorksInGerman() {
    TFormMain& form = ShownForm();
    auto* start = Control<QPushButton>(form, "Button_LAMEem");
    QTest::mouseClick(Control<QPushButton>(form, "Button_Switch"), Qt::LeftButton);
    QCOMPARE(start->text(), QStringLiteral("Parameter zeigen!!"));
    const QString wav = m_dir->filePath(QStringLiteral("b.wav"));
    QVERIFY(vellomar::testing::WriteSilentWav(wav.toStdString(), 0.1));
    Control<QLabel>(form, "Label_Location")->setText(qEnvironmentVariable("VELLOMAR_FAKE_LAME"));
    Control<QListWidget>(form, "ListBox_WAVFiles")->addItem(wav);
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(m_dialogs->boxes.size(), 1);
    QCOMPARE(m_dialogs->boxes[0].kind, Kind::Plain); // the command shown, nothing encoded
    QVERIFY(m_dialogs->boxes[0].text.contains(wav));
    // A second press of the switch must lead back to encoding, with the German caption again.
    QTest::mouseClick(Control<QPushButton>(form, "Button_Switch"), Qt::LeftButton);
    QCOMPARE(start->text(), QStringLiteral("LAME los!!"));
}

// Asks for French, for which no catalogue is found, while German is still in use from init(). The
// new form must come up in English, so the failed request may not leave the German texts standing.
void TestFormGerman::englishWhereNoCatalogueIs() {
    DestroyForm();
    QCOMPARE(vellomar::UseLanguage({"fr_FR", "fr"}, {VELLOMAR_LOCALE_DIR}), std::string());
    vellomar::UseLanguageInQt();
    QVERIFY(CreateForm());
    QCOMPARE(m_form->findChild<QTabWidget*>(QStringLiteral("PageControl"))->tabText(0),
             QStringLiteral("Main"));
    QCOMPARE(TextOf(Named(QStringLiteral("Button_LAMEem"))), QStringLiteral("LAME `em!!"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Vellomar 1.0.2 by Jonas Vellmar"));
}

VELLOMAR_QTEST_MAIN(TestFormGerman)
#include "test_form_german.moc"
