/*
 * Measures how wide a caption is in the control's current font and style, then either stretches
 * the control or shrinks the font until the text fits. GrowCutCaptions passes each descendant's
 * result from CaptionWidthNeeded to Grow, which clips the new edges with LeftLimit and RightLimit.
 * A need of 0 means leave the control alone. Everything works from current geometry, so controls
 * must already have their places and final fonts. FitPlaceholder takes the other route: the edit
 * keeps its width and its font gives way.
 */
#include "CaptionFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace vellomar {

namespace {

// A mnemonic's "&" is not counted, and a caption with line breaks is as wide as its longest line.
int TextWidth(const QWidget* control, const QString& text) {
    return control->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

// The style draws a button's caption inside its contents rectangle; the rest
// of the width is frame, margins and, for check boxes and radio buttons, the
// indicator.
int ButtonNeeds(const QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QStyle::SubElement contents = qobject_cast<const QCheckBox*>(button) ? QStyle::SE_CheckBoxContents
                                        : qobject_cast<const QRadioButton*>(button)
                                            ? QStyle::SE_RadioButtonContents
                                            : QStyle::SE_PushButtonContents;
    // Asking the style at the present width gives the fixed part by subtraction: a button 80 wide
    // with 60 inside has 20 around its text, so a 75 pixel caption needs 95.
    const int inside = button->style()->subElementRect(contents, &option, button).width();
    return button->width() - inside + TextWidth(button, button->text());
}

int GroupBoxNeeds(const QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect title =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // QRect's right() is the last pixel inside, hence the + 1: a title at 9 that is 100 wide ends
    // at 108 and needs 118.
    return title.right() + 1 + title.left(); // the same margin after the title as before it
}

bool IsCentred(const QWidget* control) {
    const auto* label = qobject_cast<const QLabel*>(control);
    return label && (label->alignment() & Qt::AlignHCenter);
}

// The widest `place` may become, keeping `left` where it is, before it
// reaches a sibling beside it or the inside edge of its parent.
int RightLimit(const QWidget* control, const QRect& place) {
    const QWidget* parent = control->parentWidget();
    int limit = parent->contentsRect().right();
    for (const QObject* object : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        // A child that is a window has its geometry in screen coordinates, which cannot be
        // compared with places inside the parent.
        if (!sibling || sibling == control || sibling->isWindow())
            continue;
        const QRect other = sibling->geometry();
        // Siblings already touching the control (rows one pixel apart) are
        // not in the way of its growth; ones to its right on the same rows are.
        if (other.intersects(place) || other.left() <= place.right())
            continue;
        // Sharing a single pixel row is enough to block; only siblings wholly above or below are
        // passed over.
        if (other.bottom() < place.top() || other.top() > place.bottom())
            continue;
        limit = std::min(limit, other.left() - 1);
    }
    return limit;
}

int LeftLimit(const QWidget* control, const QRect& place) {
    const QWidget* parent = control->parentWidget();
    int limit = parent->contentsRect().left();
    for (const QObject* object : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        if (!sibling || sibling == control || sibling->isWindow())
            continue;
        const QRect other = sibling->geometry();
        // Mirror of the test in RightLimit: overlapping siblings and those not wholly to the left
        // do not count.
        if (other.intersects(place) || other.right() >= place.left())
            continue;
        if (other.bottom() < place.top() || other.top() > place.bottom())
            continue;
        limit = std::max(limit, other.right() + 1);
    }
    return limit;
}

void Grow(QWidget* control, int needed) {
    QRect place = control->geometry();
    const int extra = needed - place.width();
    if (extra <= 0 || !control->parentWidget())
        return;
    if (IsCentred(control)) {
        // An odd pixel goes to the left: 5 extra become 3 left and 2 right. Each side is clipped
        // by itself, so what one side cannot take is not added to the other.
        const int left = std::max(LeftLimit(control, place), place.left() - (extra + 1) / 2);
        const int right = std::min(RightLimit(control, place), place.right() + extra / 2);
        place.setLeft(left);
        place.setRight(right);
    } else {
        place.setRight(std::min(RightLimit(control, place), place.left() + needed - 1));
    }
    control->setGeometry(place);
}

} // namespace

int CaptionWidthNeeded(const QWidget* control) {
    // A wrapping label can break its text over more lines, so it asks for no width.
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->wordWrap() || label->text().isEmpty() ? 0 : label->sizeHint().width();
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    if (button && (qobject_cast<const QPushButton*>(control) || qobject_cast<const QCheckBox*>(control) ||
                   qobject_cast<const QRadioButton*>(control)))
        return button->text().isEmpty() ? 0 : ButtonNeeds(button);
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title().isEmpty() ? 0 : GroupBoxNeeds(box);
    return 0;
}

void GrowCutCaptions(QWidget* root) {
    // Each new geometry is set before the next control is measured, so of two neighbours sharing a
    // gap the earlier one takes it first.
    for (QWidget* control : root->findChildren<QWidget*>())
        Grow(control, CaptionWidthNeeded(control));
}

int PlaceholderRoom(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const int margin = 2; // QLineEdit's own, on each side of its text
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() - 2 * margin;
}

void FitPlaceholder(QLineEdit* edit, int smallestPixels) {
    QFont font = edit->font();
    // A font set in points reports a pixel size of -1, which would end the loop below before its
    // first step.
    if (font.pixelSize() <= 0)
        font.setPixelSize(QFontInfo(font).pixelSize());
    // At the smallest size the loop stops even if the text is still too wide.
    while (QFontMetrics(font).horizontalAdvance(edit->placeholderText()) > PlaceholderRoom(edit) &&
           font.pixelSize() > smallestPixels)
        font.setPixelSize(font.pixelSize() - 1);
    edit->setFont(font);
}

} // namespace vellomar
