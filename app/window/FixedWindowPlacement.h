#pragma once

// A window of one fixed outer size (frame included), centred on its screen.
//
// Qt sizes a window by its client area; the frame the window manager adds
// is only known once the window is mapped and reparented (under X11 from
// _NET_FRAME_EXTENTS). So the client area starts at the outer size, which is
// also the final state where there is no frame (no window manager, as under
// a bare Xvfb, or offscreen), and once the frame is known the client area is
// shrunk by it, so that the frame has the outer size, and the frame is
// centred. The client area never shrinks below what its pages need to show
// every control: with a tall title bar the frame comes out larger instead.

#include <QMargins>
#include <QObject>
#include <QSize>

class QTabWidget;
class QWidget;

namespace vellomar {

class FixedWindowPlacement final : public QObject {
public:
    // Places `window` at once and watches it until its frame is known.
    // `pages` fills the window; its pages hold the controls in fixed places.
    FixedWindowPlacement(QWidget* window, QTabWidget* pages, QSize outerSize);

    // The smallest client area that shows every control on every page.
    QSize ContentMinimum() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place(const QMargins& frame);
    void FollowFrame();

    QWidget* m_window;
    QTabWidget* m_pages;
    QSize m_outerSize;
    QMargins m_placedFor;
    bool m_frameKnown = false;
};

} // namespace vellomar
