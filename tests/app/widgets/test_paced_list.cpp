// A list whose painting is held back lays out its rows when it may paint
// again: nothing changed meanwhile is lost, and a list that may paint lays
// out as any list does.

#include "PacedListWidget.h"
#include "QtTestMain.h"

#include <QScrollBar>
#include <QTest>
#include <QWidget>

using vellomar::PacedListWidget;

namespace {

// A list within a shown window, as the program has it.
struct ListInWindow {
    QWidget window;
    PacedListWidget list{&window};

    ListInWindow() {
        list.setGeometry(0, 0, 200, 100);
        window.show();
    }
};

} // namespace

class TestPacedList : public QObject {
    Q_OBJECT

private slots:
    void LaysOutAtOnceWhileItMayPaint() {
        ListInWindow shown;
        PacedListWidget& list = shown.list;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        list.addItems({QStringLiteral("one"), QStringLiteral("two")});
        QCoreApplication::processEvents();
        QVERIFY(!list.LayoutOwed());
        QVERIFY(list.visualItemRect(list.item(1)).top() > list.visualItemRect(list.item(0)).top());
    }

    // Rows added and removed while held, among them one wider than the list:
    // once painting resumes they stand in order and the list scrolls to the wide one.
    void HeldChangesAreLaidOutBeforeTheNextPaint() {
        ListInWindow shown;
        PacedListWidget& list = shown.list;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        list.addItems({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")});
        QCoreApplication::processEvents();
        QCOMPARE(list.horizontalScrollBar()->maximum(), 0);

        list.setUpdatesEnabled(false);
        delete list.takeItem(0);
        list.addItem(QStringLiteral("fourth"));
        list.addItem(QString(120, u'w'));
        QCoreApplication::processEvents();
        QVERIFY(list.LayoutOwed());

        list.setUpdatesEnabled(true);
        QTRY_VERIFY(!list.LayoutOwed());
        QCOMPARE(list.count(), 4);
        QCOMPARE(list.item(0)->text(), QStringLiteral("second"));
        for (int row = 1; row < list.count(); ++row)
            QVERIFY(list.visualItemRect(list.item(row)).top() >
                    list.visualItemRect(list.item(row - 1)).top());
        QVERIFY(list.horizontalScrollBar()->maximum() > 0);
    }
};

VELLOMAR_QTEST_MAIN(TestPacedList)

#include "test_paced_list.moc"
