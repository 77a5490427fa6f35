#include "BesidePlacement.h"

#include <algorithm>

namespace vellomar {

namespace {

// Moves `place` inside `screen` along the axis it was not placed on.
QRect Clamped(QRect place, const QRect& screen) {
    place.moveLeft(
        std::clamp(place.left(), screen.left(), std::max(screen.left(), screen.right() - place.width() + 1)));
    place.moveTop(
        std::clamp(place.top(), screen.top(), std::max(screen.top(), screen.bottom() - place.height() + 1)));
    return place;
}

} // namespace

QRect PlaceBeside(const QRect& main, const QSize& size, const QRect& screen) {
    const QRect candidates[] = {
        QRect(QPoint(main.right() + 1, main.top()), size),
        QRect(QPoint(main.left() - size.width(), main.top()), size),
        QRect(QPoint(main.left(), main.bottom() + 1), size),
        QRect(QPoint(main.left(), main.top() - size.height()), size),
    };
    for (int side = 0; side < 4; ++side) {
        const bool across = side < 2; // beside: only the height may be moved into the screen
        const QRect place = Clamped(candidates[side], screen);
        const bool fits = across
                              ? place.left() == candidates[side].left() && place.height() <= screen.height()
                              : place.top() == candidates[side].top() && place.width() <= screen.width();
        if (fits && !place.intersects(main))
            return place;
    }
    return Clamped(candidates[0], screen);
}

} // namespace vellomar
