#include "PaintPacer.h"

#include <QWidget>

namespace vellomar {

PaintPacer::PaintPacer(std::vector<QWidget*> widgets, int intervalMilliseconds, QObject* parent)
    : QObject(parent), m_interval(intervalMilliseconds) {
    for (QWidget* widget : widgets)
        m_widgets.emplace_back(widget);
    m_release.setSingleShot(true);
    connect(&m_release, &QTimer::timeout, this, [this] { Release(); });
}

void PaintPacer::Changing() {
    if (m_holding)
        return;
    if (!m_sinceRepaint.isValid() || m_sinceRepaint.elapsed() >= m_interval) {
        // This change paints on the next turn of the event loop, as usual.
        m_sinceRepaint.start();
        return;
    }
    m_holding = true;
    for (const QPointer<QWidget>& widget : m_widgets)
        if (widget)
            widget->setUpdatesEnabled(false);
    m_release.start(static_cast<int>(m_interval - m_sinceRepaint.elapsed()));
}

// Enabling updates again schedules a repaint of each widget and its children.
void PaintPacer::Release() {
    m_holding = false;
    for (const QPointer<QWidget>& widget : m_widgets)
        if (widget)
            widget->setUpdatesEnabled(true);
    m_sinceRepaint.start();
}

} // namespace vellomar
