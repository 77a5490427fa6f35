#pragma once

// Ctrl+Up and Ctrl+Down on a list run the given actions instead of the list's
// own handling of those keys, so the spin button beside the queue can be used
// from the keyboard.

#include <functional>

class QWidget;

namespace vellomar {

void OnCtrlArrows(QWidget* list, std::function<void()> up, std::function<void()> down);

} // namespace vellomar
