// Where a new WAV path goes in the queue.
#include "QueueOrder.h"
