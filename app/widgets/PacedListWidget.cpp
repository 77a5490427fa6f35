#include "PacedListWidget.h"

#include <QEvent>

namespace vellomar {

void PacedListWidget::doItemsLayout() {
    if (!updatesEnabled()) {
        m_layoutOwed = true;
        return;
    }
    m_layoutOwed = false;
    QListWidget::doItemsLayout();
}

// The frame paints before its rows (the viewport) as a rule, and laying out
// there lets the scroll bars change before anything of the rows is painted.
void PacedListWidget::PayOwedLayout(const QEvent* event) {
    if (m_layoutOwed && updatesEnabled() && (event->type() == QEvent::Paint || event->type() == QEvent::Show))
        doItemsLayout();
}

bool PacedListWidget::event(QEvent* event) {
    PayOwedLayout(event);
    return QListWidget::event(event);
}

bool PacedListWidget::viewportEvent(QEvent* event) {
    PayOwedLayout(event);
    return QListWidget::viewportEvent(event);
}

} // namespace vellomar
