#pragma once

// Ctrl+Up and Ctrl+Down on a list run the given actions instead of the list's
// own handling of those keys, so the spin button beside the queue can be used
// from the keyboard; the Delete key removes as the Remove button does.

#include <functional>

class QWidget;

namespace vellomar {

void OnCtrlArrows(QWidget* list, std::function<void()> up, std::function<void()> down);

// The Delete key on a list runs `remove`, as the button beside it does.
void OnDeleteKey(QWidget* list, std::function<void()> remove);

} // namespace vellomar
