// Rows painted from their kept pictures look exactly as rows the style
// paints in place: in every state a row of the queue can be in, under a
// dark palette, elided, and after a row's text, the list's width or its
// colours changed (no picture outlives what it shows).

#include "QtTestMain.h"
#include "RowPictureDelegate.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>
#include <functional>

using vellomar::RowPictureDelegate;

namespace {

// Both delegates take this height, so row n begins at the same y in either list. If they differed,
// the rows below the first would be shifted and Differing() would report the shift instead of a
// fault in a picture.
constexpr int kRowHeight = 13;

// The style's own painting, rows as high as the pictures'.
class InPlaceDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Only the height is fixed; the width stays the style's, so a long name still asks for its
        // full width.
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
};

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

using Change = std::function<void(QListWidget&)>;

// Pixels that differ by more than the last bit of smoothing at a rounded
// corner (a channel off by 2 at most); `why` tells the first.
int Differing(const QImage& a, const QImage& b, QString& why) {
    // Both images must have the same size, which Alike() checks first, since b is read at a's
    // coordinates. A channel of 100 against 102 still counts as equal, 100 against 103 does not;
    // alpha has no such margin and must match exactly.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const bool near = std::abs(qRed(p) - qRed(q)) <= 2 && std::abs(qGreen(p) - qGreen(q)) <= 2 &&
                              std::abs(qBlue(p) - qBlue(q)) <= 2 && qAlpha(p) == qAlpha(q);
            // The increment runs only for a pixel that is not near, and its old value is 0 just
            // once, so `why` keeps the first place and is not overwritten by later ones.
            if (!near && differing++ == 0)
                why = QStringLiteral("first at %1,%2: %3 against %4")
                          .arg(x).arg(y).arg(p, 8, 16, QLatin1Char('0')).arg(q, 8, 16, QLatin1Char('0'));
        }
    return differing;
}

// Two lists alike but for their delegate, in one shown window.
struct TwoLists {
    // Parent of everything below, which is why the raw pointers need no delete: the lists and the
    // button go with the window.
    QWidget window;
    QListWidget* pictured = new QListWidget(&window);
    QListWidget* inPlace = new QListWidget(&window);
    // Something else that can take the keyboard focus, so that Look() can paint a list without it.
    QPushButton* elsewhere = new QPushButton(QStringLiteral("Elsewhere"), &window);

    TwoLists() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(elsewhere);
        for (QListWidget* list : {pictured, inPlace}) {
            layout->addWidget(list);
            list->setUniformItemSizes(true);
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            list->addItems({QStringLiteral("/music/Band - First.wav"), QStringLiteral("/music/Band - Second.wav"),
                            QStringLiteral("/music/Οδός - Τρίτο.wav"), QStringLiteral("/music/Band - Fourth.wav")});
        }
        // A view does not take ownership of its delegate; the list given as parent is what deletes
        // it.
        pictured->setItemDelegate(new RowPictureDelegate(kRowHeight, pictured));
        inPlace->setItemDelegate(new InPlaceDelegate(inPlace));
        window.resize(320, 260);
        window.show();
    }

    // The change is run once on each list, so it must not depend on how often it was called.
    // Events are handled afterwards so that layouts and other posted work are done before the
    // lists are compared.
    void Apply(const Change& change) {
        change(*pictured);
        change(*inPlace);
        QCoreApplication::processEvents();
    }

    // Each list painted with the keyboard focus, as the user sees it then.
    QImage Look(QListWidget* list, bool focused) {
        if (focused)
            list->setFocus();
        else
            elsewhere->setFocus();
        QCoreApplication::processEvents();
        return list->grab().toImage();
    }

    // Tells failure by `why`, which therefore has to be empty on entry; Differing() leaves it
    // empty when the pixels agree. The test can pass the same string twice because its QVERIFY2
    // returns at the first failure.
    bool Alike(bool focused, QString& why) {
        // Twice: once drawn into new pictures, once from those kept.
        for (int round = 0; round < 2; ++round) {
            const QImage fromPictures = Look(pictured, focused);
            const QImage painted = Look(inPlace, focused);
            // Stays 0 when the sizes differ, as no pixels are compared then.
            int differing = 0;
            if (fromPictures.size() != painted.size())
                why = QStringLiteral("round %1: sizes differ").arg(round);
            else
                differing = Differing(fromPictures, painted, why);
            if (!why.isEmpty()) {
                why += QStringLiteral(" (round %1, %2 pixels)").arg(round).arg(differing);
                // Both images are kept in the temporary folder for a look at the difference; the
                // next failure writes over them.
                fromPictures.save(QDir::temp().filePath(QStringLiteral("row-pictures-pictured.png")));
                painted.save(QDir::temp().filePath(QStringLiteral("row-pictures-in-place.png")));
                return false;
            }
        }
        return true;
    }
};

} // namespace

// Lets QtTest store a Change in a data column and QFETCH take it out again.
Q_DECLARE_METATYPE(Change)

class TestRowPictures : public QObject {
    Q_OBJECT

private slots:
    void LooksAsPaintedInPlace_data() {
        QTest::addColumn<Change>("before");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<Change>("after"); // a change once both have been painted

        const Change nothing = [](QListWidget&) {};
        // Row 1 becomes the current row and is selected together with row 3, while rows 0 and 2
        // stay plain, so one image holds selected and unselected rows side by side.
        const Change selectTwo = [](QListWidget& list) {
            list.setCurrentRow(1);
            list.item(1)->setSelected(true);
            list.item(3)->setSelected(true);
        };
        QTest::newRow("rows as queued") << nothing << false << nothing;
        QTest::newRow("selected rows, the current one focused") << selectTwo << true << nothing;
        QTest::newRow("selected rows, focus elsewhere") << selectTwo << false << nothing;
        // Disabled only after both lists were painted enabled, so pictures kept from the enabled
        // state exist when the change comes.
        QTest::newRow("a disabled list") << selectTwo << false << Change([](QListWidget& list) {
            list.setEnabled(false);
        });
        // Takes selectTwo by value, because the row's closure is called after this data function
        // has returned.
        QTest::newRow("a dark palette") << Change([selectTwo](QListWidget& list) {
            list.setPalette(DarkPalette());
            selectTwo(list);
        }) << true << nothing;
        // The name has 7 + 30 + 11 = 48 characters. It is painted at the list's first width, then
        // again after the narrowing to 120 pixels, so a picture elided for the old width would
        // show.
        const Change longName = [](QListWidget& list) {
            list.item(0)->setText(QStringLiteral("/music/") + QString(30, u'x') + QStringLiteral(" - Long.wav"));
        };
        QTest::newRow("names wider than the list") << Change([](QListWidget& list) {
            list.item(0)->setText(QStringLiteral("/music/") + QString(80, u'x') + QStringLiteral(".wav"));
        }) << false << nothing;
        QTest::newRow("a row's text changed") << nothing << false << Change([](QListWidget& list) {
            list.item(2)->setText(QStringLiteral("/music/Band - Renamed.wav"));
        });
        // takeItem() hands the item over, hence the delete. Old rows 1 to 3 become rows 0 to 2, so
        // a picture kept by row number alone would show the wrong name.
        QTest::newRow("the first row taken, the rest moved up") << nothing << false << Change([](QListWidget& list) {
            delete list.takeItem(0);
        });
        QTest::newRow("the selection moved") << selectTwo << true << Change([](QListWidget& list) {
            list.clearSelection();
            list.setCurrentRow(2);
        });
        QTest::newRow("the list narrowed below a long name") << longName << false << Change([](QListWidget& list) {
            list.setFixedWidth(120);
        });
        QTest::newRow("the colours changed") << nothing << false << Change([](QListWidget& list) {
            list.setPalette(DarkPalette());
        });
        // Starts from the list's own palette and changes a single role, so a check that looks only
        // at the background or highlight would miss it.
        QTest::newRow("the text colour alone changed") << nothing << false << Change([](QListWidget& list) {
            QPalette palette = list.palette();
            palette.setColor(QPalette::Text, Qt::darkRed);
            list.setPalette(palette);
        });
        // Bold is flipped rather than set, so the row's font differs from the list's whatever the
        // default is.
        QTest::newRow("a row with a font of its own") << nothing << false << Change([](QListWidget& list) {
            QFont font = list.font();
            font.setBold(!font.bold());
            list.item(1)->setFont(font);
        });
        QTest::newRow("another font") << nothing << false << Change([](QListWidget& list) {
            QFont font = list.font();
            font.setBold(!font.bold());
            font.setItalic(true);
            list.setFont(font);
        });
    }

    // Each data row is compared in two stages, before and after its second change. The first stage
    // also fills the kept pictures, without which the second could not show that an outdated one
    // is dropped. Rows whose second change does nothing simply repeat the comparison.
    void LooksAsPaintedInPlace() {
        QFETCH(Change, before);
        QFETCH(bool, focused);
        QFETCH(Change, after);
        TwoLists lists;
        QVERIFY(QTest::qWaitForWindowExposed(&lists.window));
        lists.Apply(before);
        QString why;
        QVERIFY2(lists.Alike(focused, why), qPrintable(why));
        lists.Apply(after);
        QVERIFY2(lists.Alike(focused, why), qPrintable(QStringLiteral("after the change: ") + why));
    }
};

VELLOMAR_QTEST_MAIN(TestRowPictures)
#include "test_row_pictures.moc"
