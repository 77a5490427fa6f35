#pragma once

// Who follows the window's runs from the desktop. On Linux the task-bar or
// dock progress and the end-of-run notification, both over D-Bus
// (DesktopRunObserver); on Windows nobody yet: the window's own gauge and
// caption tell the run there.

#include "IRunObserver.h"

#include <memory>

class QWidget;

namespace vellomar {

// Null where the system has no follower; `window` must outlive the result's use.
std::unique_ptr<IRunObserver> FollowRunsOnDesktop(QWidget* window);

} // namespace vellomar
