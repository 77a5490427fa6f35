#pragma once

// Captions laid out in fixed places are measured with the font actually found
// (a stand-in font can be wider than the one the places were chosen for). A
// control whose caption would be cut grows into the free space beside it.

class QLineEdit;
class QWidget;

namespace vellomar {

// The width `control` needs to show its caption whole: labels, buttons,
// check boxes, radio buttons and group titles; 0 for any other control.
int CaptionWidthNeeded(const QWidget* control);

// Widens every control below `root` whose caption would be cut, as far as
// needed and as the free space allows: to the right (around its centre for a
// centred label), never over another control, never out of its parent's
// inside. Nothing else moves.
void GrowCutCaptions(QWidget* root);

// An edit whose placeholder lists what it takes shows the list whole: its
// font shrinks a pixel at a time, down to the lists' 11 pixels, until the
// list fits.
void FitPlaceholder(QLineEdit* edit, int smallestPixels = 11);
// The width an edit has for its text (and its placeholder).
int PlaceholderRoom(const QLineEdit* edit);

} // namespace vellomar
