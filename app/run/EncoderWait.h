#pragma once

// The window's wait for several encoders at once: the user-interface thread
// sleeps in the event loop's own poll, which also watches the encoders' ends
// and the output pipes the plan names (those the output window shows), so it
// wakes for a paint, a close request or an encoder, and never looks at the
// encoders in between.

#include <cstdint>
#include <functional>
#include <vector>

namespace vellomar {

class EncoderProcess;

// Returns once one of `running` has output or has ended, one of `alsoWakeOn`
// is ready, `milliseconds` have passed (-1: no limit), or `stop` turns true after an event was handled.
void WaitForEncodersPainting(const std::vector<EncoderProcess*>& running, int milliseconds,
                             const std::vector<std::intptr_t>& alsoWakeOn, const std::function<bool()>& stop);

} // namespace vellomar
