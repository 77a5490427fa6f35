#include "PaintPacer.h"

#include "PacedListWidget.h"

#include <QWidget>
#include <algorithm>

namespace vellomar {

PaintPacer::PaintPacer(std::vector<QWidget*> widgets, int intervalMilliseconds, QObject* parent)
    : QObject(parent), m_interval(intervalMilliseconds) {
    for (QWidget* widget : widgets)
        m_widgets.emplace_back(widget);
    m_release.setSingleShot(true);
    connect(&m_release, &QTimer::timeout, this, [this] { Release(); });
}

// Every change is held until the next repaint may come: on the next turn of
// the event loop after a quiet interval, else when the interval is over.
// So each widget paints and each list lays out once per interval, however
// many changes it took.
void PaintPacer::Changing() {
    if (m_holding)
        return;
    m_holding = true;
    for (const QPointer<QWidget>& widget : m_widgets)
        if (widget)
            widget->setUpdatesEnabled(false);
    const qint64 since = m_sinceRepaint.isValid() ? m_sinceRepaint.elapsed() : m_interval;
    m_release.start(static_cast<int>(std::max<qint64>(0, m_interval - since)));
}

// Enabling updates again schedules a repaint of each widget and its children.
// A list lays out what changed meanwhile first, so that the repaint is one.
void PaintPacer::Release() {
    m_holding = false;
    for (const QPointer<QWidget>& widget : m_widgets) {
        if (!widget)
            continue;
        widget->setUpdatesEnabled(true);
        if (auto* list = qobject_cast<PacedListWidget*>(widget.data()); list && list->LayoutOwed())
            list->doItemsLayout();
    }
    m_sinceRepaint.start();
}

} // namespace vellomar
