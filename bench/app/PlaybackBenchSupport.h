#pragma once
// What the playback benchmarks share: the GPU of a hidden window and the
// playback of a clip at "Off".
#include <string>

namespace benchmark {
class State;
}

namespace sefra {
class Gpu;
}

// A hidden window whose main context stays current for the whole run; null,
// with the state skipped, without a display.
sefra::Gpu* benchGpu(benchmark::State& state);
void playAtOff(benchmark::State& state, sefra::Gpu* device, const std::string& clip);
