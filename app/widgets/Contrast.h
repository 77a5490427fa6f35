#pragma once

// Contrast between two colours as the WCAG measures it (1:1 for the same
// colour, 21:1 for black on white), and a colour nudged until text in it
// reads on a background.

#include <QColor>

namespace vellomar {

// The contrast text needs to be read comfortably (WCAG level AA).
inline constexpr double kReadableContrast = 4.5;

double ContrastRatio(const QColor& a, const QColor& b);

// `colour` where it has `minimum` contrast on `background`; else the least
// mix of it with `fallback` (normally the palette's text colour) that has.
QColor ReadableOn(const QColor& colour, const QColor& background, const QColor& fallback,
                  double minimum = kReadableContrast);

} // namespace vellomar
