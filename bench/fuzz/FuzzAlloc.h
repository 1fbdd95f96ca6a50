// The allocation cap of the fuzz programs: a single request over 256 MB is refused (the caller sees an
// ordinary out-of-memory failure) and counted, so that a reader which believes a size from its input
// shows up even when the system would have given it the memory.
#pragma once

#include <cstddef>

const size_t kFuzzAllocationCap = 256u << 20;

void FuzzResetOversize();
// Requests over the cap since the last reset, and the largest of them.
size_t FuzzOversizeRequests();
size_t FuzzLargestOversizeRequest();
