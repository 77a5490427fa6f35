#include "BesidePlacement.h"

#include <algorithm>

namespace vellomar {

namespace {

enum class Side { Right, Left, Below, Above };
constexpr Side kSides[] = {Side::Right, Side::Left, Side::Below, Side::Above};

bool Across(Side side) {
    return side == Side::Right || side == Side::Left;
}

// Moves `place` inside `room` as far as it has to.
QRect Clamped(QRect place, const QRect& room) {
    place.moveLeft(
        std::clamp(place.left(), room.left(), std::max(room.left(), room.right() - place.width() + 1)));
    place.moveTop(
        std::clamp(place.top(), room.top(), std::max(room.top(), room.bottom() - place.height() + 1)));
    return place;
}

// The part of the screen on `side` of `rect`; empty when there is none.
QRect RoomBeside(const QRect& rect, Side side, const QRect& screen) {
    QRect room = screen;
    switch (side) {
    case Side::Right:
        room.setLeft(std::max(screen.left(), rect.right() + 1));
        break;
    case Side::Left:
        room.setRight(std::min(screen.right(), rect.left() - 1));
        break;
    case Side::Below:
        room.setTop(std::max(screen.top(), rect.bottom() + 1));
        break;
    case Side::Above:
        room.setBottom(std::min(screen.bottom(), rect.top() - 1));
        break;
    }
    return room.isValid() ? room : QRect();
}

// Where a window of `size` starts on `side` of `rect`: beside it level with
// `along`'s top, below or above it level with `along`'s left.
QPoint Near(const QRect& rect, const QRect& along, Side side, QSize size) {
    switch (side) {
    case Side::Right:
        return {rect.right() + 1, along.top()};
    case Side::Left:
        return {rect.left() - size.width(), along.top()};
    case Side::Below:
        return {along.left(), rect.bottom() + 1};
    case Side::Above:
        return {along.left(), rect.top() - size.height()};
    }
    return {};
}

// As much of `wanted` as `room` holds, as near `near` as the room allows.
QRect FitIn(const QRect& room, QSize wanted, QPoint near) {
    if (room.isEmpty())
        return {};
    return Clamped(QRect(near, wanted.boundedTo(room.size())), room);
}

QRect PlaceOn(const QRect& main, Side side, QSize wanted, const QRect& screen) {
    return FitIn(RoomBeside(main, side, screen), wanted, Near(main, main, side, wanted));
}

// How far the main window can move away from `side`: up to the screen's
// opposite edge, never off the screen.
int Slack(const QRect& main, Side side, const QRect& screen) {
    switch (side) {
    case Side::Right:
        return std::max(0, main.left() - screen.left());
    case Side::Left:
        return std::max(0, screen.right() - main.right());
    case Side::Below:
        return std::max(0, main.top() - screen.top());
    case Side::Above:
        return std::max(0, screen.bottom() - main.bottom());
    }
    return 0;
}

QRect MovedAway(const QRect& main, Side side, int by) {
    switch (side) {
    case Side::Right:
        return main.translated(-by, 0);
    case Side::Left:
        return main.translated(by, 0);
    case Side::Below:
        return main.translated(0, -by);
    case Side::Above:
        return main.translated(0, by);
    }
    return main;
}

// How much wider (or taller) the room on `side` must get for `wanted`.
int Shortfall(const QRect& main, Side side, QSize wanted, const QRect& screen) {
    const QRect room = RoomBeside(main, side, screen);
    return Across(side) ? wanted.width() - room.width() : wanted.height() - room.height();
}

long long Area(const QRect& rect) {
    return rect.isEmpty() ? 0 : static_cast<long long>(rect.width()) * rect.height();
}

bool AtLeast(const QRect& rect, QSize minimum) {
    return !rect.isEmpty() && rect.width() >= minimum.width() && rect.height() >= minimum.height();
}

} // namespace

std::optional<QRect> PlaceBeside(const QRect& main, const QSize& size, const QRect& screen) {
    for (const Side side : kSides) {
        const QRect place = PlaceOn(main, side, size, screen);
        if (place.size() == size)
            return place;
    }
    return std::nullopt;
}

OutputPlacement PlaceOutputWindow(const OutputPlacementRequest& r) {
    const QPoint stays = r.Main.topLeft();
    if (const std::optional<QRect> place = PlaceBeside(r.Main, r.Wanted, r.Screen))
        return {*place, stays};

    // The whole window beside the main window, moved as little as needed.
    if (r.MainMovable) {
        std::optional<OutputPlacement> best;
        int leastMove = 0;
        for (const Side side : kSides) {
            const int move = Shortfall(r.Main, side, r.Wanted, r.Screen);
            if (move <= 0 || move > Slack(r.Main, side, r.Screen) || (best && move >= leastMove))
                continue;
            const QRect moved = MovedAway(r.Main, side, move);
            const QRect place = PlaceOn(moved, side, r.Wanted, r.Screen);
            if (place.size() == r.Wanted) {
                best = OutputPlacement{place, moved.topLeft()};
                leastMove = move;
            }
        }
        if (best)
            return *best;
    }

    // Smaller, beside the main window, in the largest room there is.
    std::optional<OutputPlacement> best;
    for (const Side side : kSides) {
        const QRect moved = r.MainMovable ? MovedAway(r.Main, side, Slack(r.Main, side, r.Screen)) : r.Main;
        const QRect place = PlaceOn(moved, side, r.Wanted, r.Screen);
        if (AtLeast(place, r.Minimum) && (!best || Area(place) > Area(best->Output)))
            best = OutputPlacement{place, moved.topLeft()};
    }
    if (best)
        return *best;

    // Over the main window's other controls, in the largest room around its lists.
    const QRect kept = r.Kept.isEmpty() ? r.Main : r.Kept;
    for (const Side side : kSides) {
        const QRect place =
            FitIn(RoomBeside(kept, side, r.Screen), r.Wanted, Near(kept, r.Main, side, r.Wanted));
        if (!place.isEmpty() && (!best || Area(place) > Area(best->Output)))
            best = OutputPlacement{place, stays};
    }
    if (best)
        return *best;
    // The lists fill the screen: nothing can stay uncovered.
    return {
        Clamped(QRect(r.Screen.bottomRight() - QPoint(r.Wanted.width() - 1, r.Wanted.height() - 1), r.Wanted),
                r.Screen),
        stays};
}

} // namespace vellomar
