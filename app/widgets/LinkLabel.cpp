/*
 * Reports a left-button release inside the label as a click, and works out its link colour anew
 * from the surrounding palette when the palette or the parent changes.
 */
#include "LinkLabel.h"

#include "Contrast.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>

namespace vellomar {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    setForegroundRole(QPalette::Link);
    FollowLinkColour();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The pressed widget keeps the mouse, so a release can arrive from outside the label; dragging
    // off it cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void LinkLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) && !m_following)
        FollowLinkColour();
}

// The colours come from around the label (its own palette holds the
// adjusted link colour, not the one to start from).
void LinkLabel::FollowLinkColour() {
    const QPalette around = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    QPalette own = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        own.setColor(group, QPalette::Link,
                     ReadableOn(around.color(group, QPalette::Link), own.color(group, backgroundRole()),
                                around.color(group, QPalette::WindowText)));
    // setPalette() sends this label a PaletteChange at once; the flag keeps changeEvent() from
    // calling back in here.
    m_following = true;
    setPalette(own);
    m_following = false;
}

} // namespace vellomar
