#pragma once

// Lets a few widgets that change many times a second (the lists and the
// gauge while a run goes through short files) repaint at most once per
// interval: a change soon after their last repaint holds their painting
// back until the interval is over, then they repaint once with every change
// made meanwhile. Painting a list lays out the text of each row shown,
// which costs more than the rest of a short file's bookkeeping.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <vector>

class QWidget;

namespace vellomar {

class PaintPacer final : public QObject {
public:
    PaintPacer(std::vector<QWidget*> widgets, int intervalMilliseconds, QObject* parent = nullptr);

    // Call before changing one of the widgets.
    void Changing();
    bool Holding() const { return m_holding; }

private:
    void Release();

    std::vector<QPointer<QWidget>> m_widgets;
    const int m_interval;
    QTimer m_release;
    QElapsedTimer m_sinceRepaint; // since painting was last let through
    bool m_holding = false;
};

} // namespace vellomar
