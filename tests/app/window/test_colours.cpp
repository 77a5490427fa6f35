// Every caption of the window, as painted, under the Fusion style with a
// light and with a dark palette: its text stands out from what is behind it
// by at least the contrast the WCAG asks of body text.

#include "Contrast.h"
#include "FakeUserDialogs.h"
#include "FormControls.h"
#include "Offscreen.h"
#include "TFormMain.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>

using vellomar::TFormMain;

namespace {

// A dark scheme as desktops ship them: light text on dark grey, a blue link
// that is too faint on that grey as it stands (about 4:1).
QPalette DarkPalette() {
    QPalette p;
    const QColor window(0x31, 0x36, 0x3b), text(0xef, 0xf0, 0xf1), base(0x23, 0x26, 0x29);
    // Text, button text, tool tip text and highlighted text share one colour, so each of their
    // backgrounds is tested against the same light grey.
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    p.setColor(QPalette::LinkVisited, QColor(0x9b, 0x59, 0xb6));
    // The factors are percentages: lighter(150) multiplies the brightness by 1.5 and darker(200)
    // halves it, which keeps the frame shades in step with the window colour.
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(150));
    p.setColor(QPalette::Dark, window.darker(200));
    p.setColor(QPalette::Shadow, Qt::black);
    return p;
}

// Where a widget paints its caption, in its own coordinates; empty when it
// has none.
QRect CaptionRect(const QWidget& widget) {
    // Asks the style for the same rectangles it uses for painting, so the pixels examined are
    // those under the text and not the whole widget. A widget that is no label, group box or
    // button ends at the button check with an empty rectangle.
    const QStyle* style = widget.style();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        // A label holding just blanks paints no glyphs; measuring it would give a contrast of 1:1
        // and a false alarm.
        if (label->text().trimmed().isEmpty())
            return {};
        return style->itemTextRect(label->fontMetrics(), label->contentsRect(), int(label->alignment()), true,
                                   label->text());
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(&widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        option.textAlignment = box->alignment();
        return style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    }
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    if (!button || button->text().isEmpty())
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // Check boxes and radio buttons write their caption at the left of the room beside the
    // indicator, push buttons in the middle; the alignment given below has to follow that.
    const bool check = qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button);
    const QStyle::SubElement contents = qobject_cast<const QCheckBox*>(button) ? QStyle::SE_CheckBoxContents
                                        : qobject_cast<const QRadioButton*>(button)
                                            ? QStyle::SE_RadioButtonContents
                                            : QStyle::SE_PushButtonContents;
    const QRect room = style->subElementRect(contents, &option, button);
    return style->itemTextRect(button->fontMetrics(), room,
                               check ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter), true,
                               button->text());
}

// The colour most of the area shows (the background) and the one that
// stands out most from it (the glyphs' cores), as a contrast ratio.
double CaptionContrast(const QImage& image, const QRect& area) {
    // Counts how often each colour occurs. With 70 pixels of grey, 20 of white and 10 of blends
    // between them, grey is the background and white gives the ratio. The area must lie inside the
    // image, which the caller ensures by clipping; an empty one yields 1.0.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    // Below any real count, so the first colour is taken whatever its number. Equal counts are
    // settled by the hash's order.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    // 1:1 is the ratio of a colour with itself, the least there is. The smoothed edges of glyphs
    // lie nearer to the background, so the maximum picks the full text colour.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, vellomar::ContrastRatio(QColor(background), QColor(it.key())));
    return best;
}

} // namespace

class TestColours : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before the data function, which reads the light palette from the style set
    // here.
    void initTestCase();
    void everyCaptionIsReadable_data();
    void everyCaptionIsReadable();
};

void TestColours::initTestCase() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(QApplication::style());
}

void TestColours::everyCaptionIsReadable_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << QApplication::style()->standardPalette();
    QTest::newRow("dark") << DarkPalette();
}

// Sets the palette before the form is built, then photographs each page and measures the captions
// found on it. Faint captions are collected instead of failing at once, so one run names them all
// with their ratios.
void TestColours::everyCaptionIsReadable() {
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared before the form that holds a pointer to it, and so destroyed after it.
    vellomar::testing::FakeUserDialogs dialogs;
    TFormMain form(&dialogs);
    form.SetSettingsFilePath(dir.filePath(QStringLiteral("SETTINGS.INI")));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The form finishes its start-up some time after it is shown; controls switched on before that
    // could be switched off again by it.
    QVERIFY(QTest::qWaitFor([&] { return form.Activated(); }, 5000));
    // Captions as they read when in use: the rules switch some off.
    for (QWidget* widget : form.findChildren<QWidget*>())
        widget->setEnabled(true);
    auto* pages = Control<QTabWidget>(form, "PageControl");
    int captions = 0;
    QStringList faint;
    for (int page = 0; page < pages->count(); ++page) {
        // A page has to be the current one when the form is grabbed, since the other pages are
        // hidden and not painted.
        pages->setCurrentIndex(page);
        const QImage shot = form.grab().toImage();
        for (const QWidget* widget : pages->widget(page)->findChildren<QWidget*>()) {
            const QRect caption = CaptionRect(*widget);
            if (caption.isEmpty())
                continue;
            // From the widget's coordinates to the form's, in which the image is taken; the cut
            // with the image keeps the pixel reads within it.
            const QRect area = QRect(widget->mapTo(&form, caption.topLeft()), caption.size()) & shot.rect();
            const double contrast = CaptionContrast(shot, area);
            ++captions;
            if (contrast < vellomar::kReadableContrast)
                faint << QStringLiteral("%1 %2:1").arg(widget->objectName()).arg(contrast, 0, 'f', 2);
        }
    }
    // Without a floor, a CaptionRect() that found nothing would leave `faint` empty and the test
    // would pass.
    QVERIFY2(captions > 40, "the captions were not found");
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral(", "))));
}

// The platform is settled before QApplication is constructed, because Qt loads its platform plugin
// there.
int main(int argc, char* argv[]) {
    vellomar::testing::UseOffscreenUnlessSet();
    QApplication application(argc, argv);
    TestColours test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_colours.moc"
