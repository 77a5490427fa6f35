#pragma once

// Setting and clearing an environment variable the encoders a test starts
// inherit, on either system (Windows has no setenv).

#include <cstdlib>

namespace vellomar::testing {

inline void SetTestVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

inline void ClearTestVariable(const char* name) {
#ifdef _WIN32
    _putenv_s(name, ""); // an empty value removes the variable
#else
    unsetenv(name);
#endif
}

} // namespace vellomar::testing
