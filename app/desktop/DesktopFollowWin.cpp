/*
 * Returns null, so main registers no observer for the runs.
 */
#include "DesktopFollow.h"

namespace vellomar {

std::unique_ptr<IRunObserver> FollowRunsOnDesktop(QWidget*) {
    return nullptr;
}

} // namespace vellomar
