#pragma once

// The length limit of an edit field limits typing only. Qt's maxLength also
// cuts text the program puts in, so a longer value loaded from the settings
// file would lose its end (and the next save would store the cut text).

#include <QString>

class QLineEdit;

namespace vellomar {

// Takes the field's current maxLength as its typing limit.
void KeepTypingLimit(QLineEdit* edit);

// Puts text in whole; while it is longer than the limit, typing cannot make
// it longer still, and once it fits again the limit is back as it was.
void SetTextUncut(QLineEdit* edit, const QString& text);

} // namespace vellomar
