/*
 * Builds the D-Bus observer for the window and hands over its ownership.
 */
#include "DesktopFollow.h"

#include "DesktopRunObserver.h"

namespace vellomar {

std::unique_ptr<IRunObserver> FollowRunsOnDesktop(QWidget* window) {
    return std::make_unique<DesktopRunObserver>(window);
}

} // namespace vellomar
