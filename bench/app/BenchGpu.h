#pragma once

namespace benchmark {
class State;
}

namespace sefra {
class Gpu;
}

namespace AppBench {

// A GPU object on a hidden window whose main context stays current for the
// whole run; null, with the benchmark marked skipped, without a display.
sefra::Gpu* gpu(benchmark::State& state);

}  // namespace AppBench
