#pragma once

// How much room a control gives its caption and how wide the caption is in
// the font in use, as the style lays it out: the window's tests check with
// it that no caption is cut, in every language.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QWidget>
#include <algorithm>

namespace vellomar::testing {

inline QString TextOf(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return QString();
}

// The room the style gives a control's caption when the control is `width`
// wide, and the width of the caption in the font in use.
struct CaptionSpace {
    int room = 0;
    int text = 0;
    bool Cut() const { return text > room; }
};

inline CaptionSpace CaptionAt(const QWidget* control, int width) {
    const QFontMetrics metrics = control->fontMetrics();
    const auto textWidth = [&metrics](const QString& text) {
        return text.isEmpty() ? 0 : metrics.size(Qt::TextShowMnemonic, text).width();
    };
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        const QMargins margins = label->contentsMargins();
        return {width - margins.left() - margins.right() - 2 * label->margin() - std::max(0, label->indent()),
                textWidth(label->text())};
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect.setWidth(width);
        option.text = button->text();
        const QStyle::SubElement inside = qobject_cast<const QCheckBox*>(button) ? QStyle::SE_CheckBoxContents
                                          : qobject_cast<const QRadioButton*>(button)
                                              ? QStyle::SE_RadioButtonContents
                                              : QStyle::SE_PushButtonContents;
        return {button->style()->subElementRect(inside, &option, button).width(), textWidth(button->text())};
    }
    if (auto* box = qobject_cast<const QGroupBox*>(control)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.rect.setWidth(width);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title =
            box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        // The title keeps the same distance from the frame's right end as from its left.
        return {width - 2 * title.left(), title.width()};
    }
    return {};
}

// Labels that show a chosen path rather than a caption.
inline bool ShowsPath(const QWidget* widget) {
    static const QStringList paths{"Label_Location", "Label_MP3Dir", "Label_WAVDir"};
    return paths.contains(widget->objectName());
}

} // namespace vellomar::testing
