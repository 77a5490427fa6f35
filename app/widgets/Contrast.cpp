/*
 * Measures the contrast of two colours from their luminance, and moves a colour towards a fallback
 * until it has the contrast wanted.
 */
#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace vellomar {

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

QColor Mix(const QColor& a, const QColor& b, double share) {
    const auto mix = [share](float x, float y) { return x + (y - x) * float(share); };
    const QColor p = a.toRgb(), q = b.toRgb();
    return QColor::fromRgbF(mix(p.redF(), q.redF()), mix(p.greenF(), q.greenF()), mix(p.blueF(), q.blueF()));
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter; white and
    // black give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& background, const QColor& fallback, double minimum) {
    // Step 0 tries the colour unmixed, step 3 with 0.15 of the fallback. The fallback is returned
    // even where it misses the minimum itself.
    for (int step = 0; step <= 20; ++step) {
        const QColor mixed = Mix(colour, fallback, step / 20.0);
        if (ContrastRatio(mixed, background) >= minimum)
            return mixed;
    }
    return fallback;
}

} // namespace vellomar
