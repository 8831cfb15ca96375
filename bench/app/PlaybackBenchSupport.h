#pragma once
// What the playback benchmarks share: the playback of a clip at "Off".
#include <string>

namespace benchmark {
class State;
}

namespace sefra {
class Gpu;
}

void playAtOff(benchmark::State& state, sefra::Gpu* device, const std::string& clip);
