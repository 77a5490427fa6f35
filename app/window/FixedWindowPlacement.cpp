#include "FixedWindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QWidget>
#include <QWindow>

namespace vellomar {

namespace {

// The same margin right of and below the outermost controls as the pages
// leave left of and above them.
constexpr int kPageMargin = 4;

} // namespace

FixedWindowPlacement::FixedWindowPlacement(QWidget* window, QTabWidget* pages, QSize outerSize)
    : QObject(window), m_window(window), m_pages(pages), m_outerSize(outerSize) {
    window->installEventFilter(this);
    Place(QMargins());
}

QSize FixedWindowPlacement::ContentMinimum() const {
    // Only the current page is kept at the size the tab widget gives its
    // pages; the tab bar and the frames around it stay as they are.
    const QWidget* current = m_pages->currentWidget();
    if (!current)
        return QSize();
    const QSize around = m_window->size() - current->size();
    QSize needed;
    for (int index = 0; index < m_pages->count(); ++index) {
        const QRect controls = m_pages->widget(index)->childrenRect();
        needed = needed.expandedTo(
            around + QSize(controls.right() + 1 + kPageMargin, controls.bottom() + 1 + kPageMargin));
    }
    return needed;
}

bool FixedWindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        // After the event: a window being shown has not laid out its pages yet.
        QMetaObject::invokeMethod(this, &FixedWindowPlacement::FollowFrame, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FixedWindowPlacement::FollowFrame() {
    // Once the frame was known and allowed for, the user moves the window.
    if (m_frameKnown || !m_window->windowHandle())
        return;
    const QMargins frame = m_window->windowHandle()->frameMargins();
    if (frame == m_placedFor)
        return;
    m_frameKnown = !frame.isNull();
    Place(frame);
}

void FixedWindowPlacement::Place(const QMargins& frame) {
    m_placedFor = frame;
    QSize client = m_outerSize.shrunkBy(frame);
    if (!frame.isNull())
        client = client.expandedTo(ContentMinimum());
    m_window->setFixedSize(client);

    const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect outer(QPoint(), client.grownBy(frame));
    outer.moveCenter(screen->availableGeometry().center());
    m_window->move(outer.topLeft()); // a window's position is its frame's
}

} // namespace vellomar
