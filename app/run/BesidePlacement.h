#pragma once

// Where a second window goes so that it covers none of the main window:
// right of it where the screen has room, else left of it, else below it,
// else above it; where none of these fits, as far right as the screen allows.

#include <QRect>

namespace vellomar {

// main: the main window's frame; size: the other window's frame size;
// screen: the screen's available area. Gives the other window's frame.
QRect PlaceBeside(const QRect& main, const QSize& size, const QRect& screen);

} // namespace vellomar
