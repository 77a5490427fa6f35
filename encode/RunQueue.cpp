#include "RunQueue.h"

namespace vellomar {

void RunQueue(IRunQueueHost&) {}
std::string KeptWavNotice(int) { return {}; }
std::string FailedEncodingNotice(int) { return {}; }

} // namespace vellomar
