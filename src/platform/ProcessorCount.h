#pragma once

namespace Platform {

// The processors the calling thread may run on, at least one: its affinity
// mask, which taskset and cgroup cpusets narrow, not the machine's count,
// so that a pool sized by it starts no more threads than can run at once.
int usableProcessorCount();

}  // namespace Platform
