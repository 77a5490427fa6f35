// "Switch LAME/Parameters": one box per queued file, each saying which of
// how many it is; Cancel or Esc ends the series at any box, OK goes on.

#include "FormControls.h"
#include "QtTestMain.h"
#include "ShownFormTest.h"
#include "UserDialogs.h"

#include <QMessageBox>
#include <QTest>

using vellomar::TFormMain;
using Kind = vellomar::testing::FakeUserDialogs::Kind;

class TestCommandBoxes : public vellomar::testing::ShownFormTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(CreateForm()); }
    void cleanup() { DestroyForm(); }

    void okGoesThroughTheWholeSeries();
    void cancelAtTheSecondOfFiveEndsTheSeries();
    void theRealBoxEndsOnEscAndGoesOnWithOk_data();
    void theRealBoxEndsOnEscAndGoesOnWithOk();

private:
    void ShowCommandsOfFive();
};

// Queues five files, turns the start button to showing commands and presses it once. The boxes are
// on record when the click returns, so callers compare them straight away. Answers other than the
// default must be in m_dialogs->commandAnswers before this is called.
void TestCommandBoxes::ShowCommandsOfFive() {
    TFormMain& form = ShownForm();
#ifdef _WIN32
    // Named lame.exe, as the encoder must be there.
    Control<QLabel>(form, "Label_Location")->setText(qEnvironmentVariable("VELLOMAR_FAKE_LAME"));
#else
    Control<QLabel>(form, "Label_Location")->setText(QStringLiteral("/usr/bin/lame"));
#endif
    auto* queue = Control<QListWidget>(form, "ListBox_WAVFiles");
    for (const char* name : {"a", "b", "c", "d", "e"})
        queue->addItem(QStringLiteral("/music/%1.wav").arg(QLatin1String(name)));
    form.Button_SwitchClick();
    // Cleared after the switch and before the press, so the record holds the boxes of this one
    // series and its indexes start at 0.
    m_dialogs->boxes.clear();
    QTest::mouseClick(Control<QPushButton>(form, "Button_LAMEem"), Qt::LeftButton);
}

// No answers are set here, so the fake's default has to let the series go on.
void TestCommandBoxes::okGoesThroughTheWholeSeries() {
    ShowCommandsOfFive();
    QCOMPARE(m_dialogs->boxes.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const auto& box = m_dialogs->boxes[i];
        QCOMPARE(box.kind, Kind::Plain);
        QCOMPARE(box.number, i + 1);
        QCOMPARE(box.count, 5);
        // The letter follows the index: at i = 2 the box is number 3 of 5 and must name
        // /music/c.wav, so the boxes come in queue order.
        QVERIFY2(box.text.contains(QStringLiteral("/music/%1.wav").arg(QChar(u'a' + i))),
                 qPrintable(box.text));
    }
}

void TestCommandBoxes::cancelAtTheSecondOfFiveEndsTheSeries() {
    // One answer per box, in order: the first goes on, the second ends the series. The three after
    // it would let the series run on, so a cancel that was ignored would show up as five boxes
    // instead of two.
    m_dialogs->commandAnswers = {true, false, true, true, true};
    ShowCommandsOfFive();
    QCOMPARE(m_dialogs->boxes.size(), 2);
    QCOMPARE(m_dialogs->boxes[1].number, 2);
    QVERIFY(m_dialogs->boxes[1].text.contains(QStringLiteral("/music/b.wav")));
    // Nothing else happened: the queue stands, the mode stays, nothing ran.
    QCOMPARE(Control<QListWidget>(*m_form, "ListBox_WAVFiles")->count(), 5);
    QCOMPARE(Control<QListWidget>(*m_form, "ListBox_MP3Files")->count(), 0);
    QCOMPARE(Control<QPushButton>(*m_form, "Button_LAMEem")->text(), QStringLiteral("Show Parameters!!"));
    QVERIFY(!m_form->Running());

    // The next press shows the series from its start again.
    m_dialogs->boxes.clear();
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_LAMEem"), Qt::LeftButton);
    // Five boxes again: neither the cancel nor the place where it came is carried over to the next
    // press.
    QCOMPARE(m_dialogs->boxes.size(), 5);
    QCOMPARE(m_dialogs->boxes[0].number, 1);
}

void TestCommandBoxes::theRealBoxEndsOnEscAndGoesOnWithOk_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("goesOn");
    // The key travels as an int and is cast back to Qt::Key where it is pressed.
    QTest::newRow("Esc ends") << int(Qt::Key_Escape) << false;
    QTest::newRow("Return goes on") << int(Qt::Key_Return) << true;
}

// The box is shown without waiting on it, and answered from the keyboard.
void TestCommandBoxes::theRealBoxEndsOnEscAndGoesOnWithOk() {
    QFETCH(int, key);
    QFETCH(bool, goesOn);
    const auto box =
        vellomar::MakeCommandBox(nullptr, QStringLiteral("lame -h -m j -b 128 \"a.wav\" \"a.mp3\""), 2, 5);
    QCOMPARE(box->text(), QStringLiteral("lame -h -m j -b 128 \"a.wav\" \"a.mp3\""));
    QVERIFY2(box->informativeText().contains(QStringLiteral("2 of 5")), qPrintable(box->informativeText()));
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->windowTitle(), QCoreApplication::applicationName());
    box->show();
    // The key is sent only once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QTest::keyClick(box.get(), Qt::Key(key));
    // Polls, as the box may close only after further events are handled.
    QTRY_VERIFY(!box->isVisible());
    // A message box keeps the value of the pressed standard button as its result, so the
    // comparison is with QMessageBox::Ok and not with QDialog::Accepted.
    QCOMPARE(box->result() == QMessageBox::Ok, goesOn);
    // The last box of a series tells its place too, and an empty command does not change that
    // line.
    QCOMPARE(vellomar::MakeCommandBox(nullptr, QString(), 5, 5)->informativeText(),
             QStringLiteral("Command 5 of 5."));
}

VELLOMAR_QTEST_MAIN(TestCommandBoxes)
#include "test_command_boxes.moc"
