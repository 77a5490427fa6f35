/*
 * Emits clicked() when the left button is released inside the label; a release dragged outside its
 * rectangle is ignored.
 */
#include "LinkLabel.h"

#include <QMouseEvent>

namespace vellomar {

TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace vellomar
