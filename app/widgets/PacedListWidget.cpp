#include "PacedListWidget.h"

#include <QEvent>
#include <QPainter>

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

void PacedListWidget::SetEmptyText(const QString& text) {
    m_emptyText = text;
    viewport()->update();
}

void PacedListWidget::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (count() > 0 || m_emptyText.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap,
                     m_emptyText);
}

} // namespace vellomar
