#pragma once

// Window tests and benchmarks need no display: offscreen unless a platform is set.

#include <QtGlobal>

namespace vellomar::testing {

inline void UseOffscreenUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace vellomar::testing
