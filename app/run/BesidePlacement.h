#pragma once

// Where a second window (the encoder's output) goes so that it never covers
// the main window's lists. In order of preference:
// 1. beside the main window at its full size: right of it where the screen
//    has room, else left of it, else below it, else above it;
// 2. the same after moving the main window towards the screen's edge, as
//    little as needed (where the desktop lets a program move its windows);
// 3. beside the main window, smaller, in the largest room the screen leaves
//    next to it (the main window moved to the screen's edge where allowed);
// 4. over the main window's other controls, in the largest room the screen
//    leaves around its lists.
// Every frame here includes the window manager's frame.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace vellomar {

// Step 1 alone. main: the main window's frame; size: the other window's
// frame size; screen: the screen's available area. Nothing when no side
// has room for the whole window.
std::optional<QRect> PlaceBeside(const QRect& main, const QSize& size, const QRect& screen);

struct OutputPlacementRequest {
    QRect Main;    // the main window's frame
    QRect Kept;    // what must stay uncovered (the lists), within Main
    QSize Wanted;  // the output window's frame at its own size
    QSize Minimum; // the smallest frame worth shrinking it to
    QRect Screen;  // the screen's available area
    bool MainMovable = true;
};

struct OutputPlacement {
    QRect Output;  // the output window's frame, at most Wanted
    QPoint MainAt; // where the main window's frame goes (its place when it stays)
};

OutputPlacement PlaceOutputWindow(const OutputPlacementRequest& request);

} // namespace vellomar
