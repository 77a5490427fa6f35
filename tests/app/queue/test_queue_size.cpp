// What the queue shows of itself: how to fill it while it is empty, and how
// many files it holds and how long they play beside its caption, as files
// are added, removed and encoded.

#include "AppMessages.h"
#include "FormControls.h"
#include "PacedListWidget.h"
#include "QtTestMain.h"
#include "QueueSummary.h"
#include "ShownFormTest.h"
#include "WavWriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

using vellomar::PacedListWidget;
using vellomar::TFormMain;

namespace {

QString FakeLame() {
    return qEnvironmentVariable("VELLOMAR_FAKE_LAME");
}

} // namespace

class TestQueueSize : public vellomar::testing::ShownFormTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(CreateForm()); }
    void cleanup() { DestroyForm(); }

    void theEmptyQueueSaysHowToFillIt();
    void countAndLengthFollowAddRemoveAndARun();
    void playingTimes_data();
    void playingTimes();

private:
    PacedListWidget* Queue() const { return Control<PacedListWidget>(*m_form, "ListBox_WAVFiles"); }
    QString SizeText() const { return Control<QLabel>(*m_form, "Label_QueueSize")->text(); }
    // The text once every header is read and the text caught up.
    QString SettledSizeText() const;
    QImage Area() const { return Queue()->viewport()->grab().toImage(); }
};

QString TestQueueSize::SettledSizeText() const {
    vellomar::QueueSummary& size = m_form->QueueSize();
    if (!QTest::qWaitFor([&size] { return !size.Measuring(); }, 30000))
        return QStringLiteral("(headers still being read)");
    size.ShowNow();
    return SizeText();
}

void TestQueueSize::theEmptyQueueSaysHowToFillIt() {
    ShownForm();
    const QString hint = Queue()->EmptyText();
    for (const QString& part :
         {QStringLiteral("Drop"), QStringLiteral("folders"), QStringLiteral("Add folder\u2026"),
          m_form->AddFolderAction()->shortcut().toString(QKeySequence::NativeText)})
        QVERIFY2(hint.contains(part), qPrintable(hint));
    QVERIFY(hint.contains(QStringLiteral("Ctrl+Shift+O")));

    // Painted in the list's own area while it is empty, and only then.
    const QImage withHint = Area();
    Queue()->SetEmptyText(QString());
    const QImage blank = Area();
    QVERIFY(withHint != blank);
    Queue()->SetEmptyText(hint);
    Queue()->addItem(QStringLiteral("/m/a.wav"));
    const QImage entryWithHint = Area();
    Queue()->SetEmptyText(QString());
    QCOMPARE(Area(), entryWithHint);
    Queue()->SetEmptyText(hint);
    delete Queue()->takeItem(0);
    QCOMPARE(Area(), withHint);
    QCOMPARE(SettledSizeText(), QString()); // the area says it all
}

void TestQueueSize::countAndLengthFollowAddRemoveAndARun() {
    const QString a = m_dir->filePath(QStringLiteral("a.wav"));
    const QString b = m_dir->filePath(QStringLiteral("b.wav"));
    const QString junk = m_dir->filePath(QStringLiteral("junk.wav"));
    const QString c = m_dir->filePath(QStringLiteral("c.wav"));
    QVERIFY(vellomar::testing::WriteSilentWav(a.toStdString(), 61.0, 8000, 1));
    QVERIFY(vellomar::testing::WriteSilentWav(b.toStdString(), 2.0, 8000, 1));
    QVERIFY(vellomar::testing::WriteSilentWav(c.toStdString(), 1.0, 8000, 1));
    {
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a recording") > 0);
    }
    ShownForm();
    Control<QLabel>(*m_form, "Label_Location")->setText(FakeLame());

    m_dialogs->openFilesAnswers << QStringList{a, b, junk};
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_AddWAV"), Qt::LeftButton);
    QCOMPARE(SettledSizeText(), QStringLiteral("3 files, 1:03 (1 of unknown length)"));
    // Shown within a fraction of a second without being asked; a file chosen twice is queued once.
    m_dialogs->openFilesAnswers << QStringList{c, c};
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_AddWAV"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(SizeText(), QStringLiteral("4 files, 1:04 (1 of unknown length)"), 30000);

    // Queued by the system's own name, whatever the dialog gave.
    Queue()->findItems(QDir::toNativeSeparators(a), Qt::MatchExactly).first()->setSelected(true);
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_RemoveWAV"), Qt::LeftButton);
    QCOMPARE(SettledSizeText(), QStringLiteral("3 files, 0:03 (1 of unknown length)"));

    // The run takes out what it encoded; the file that is no recording fails and stays.
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_LAMEem"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Running(), 60000);
    QCOMPARE(Queue()->count(), 1);
    QCOMPARE(SettledSizeText(), QStringLiteral("1 file, 0:00 (1 of unknown length)"));
    Queue()->clear();
    QCOMPARE(SettledSizeText(), QString());
}

void TestQueueSize::playingTimes_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << 0.0 << "0:00";
    QTest::newRow("rounded") << 59.6 << "1:00";
    QTest::newRow("minutes") << 754.0 << "12:34";
    QTest::newRow("hours") << 3723.0 << "1:02:03";
    QTest::newRow("a day and more") << 90061.0 << "25:01:01";
}

void TestQueueSize::playingTimes() {
    QFETCH(double, seconds);
    QFETCH(QString, shown);
    QCOMPARE(vellomar::PlayingTime(seconds), shown);
    QCOMPARE(vellomar::QueueSizeText(2, seconds, 0, true), QStringLiteral("2 files, ") + shown + u'\u2026');
}

VELLOMAR_QTEST_MAIN(TestQueueSize)
#include "test_queue_size.moc"
