/*
 * Creates the GPU object on the first call and keeps the outcome, so a failed attempt is not
 * repeated: later calls return null as well and mark their own benchmark skipped.
 */
#include "BenchGpu.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gui/GlContext.h"
#include "sefra/Gpu.h"
#include "sefra/OpenGlDeviceContext.h"

namespace AppBench {

sefra::Gpu* gpu(benchmark::State& state) {
  static std::unique_ptr<sefra::Gpu> instance = [] {
    std::unique_ptr<sefra::Gpu> made;
    std::string reason;
    if (!std::getenv("DISPLAY")) return made;
    void* window = Platform::createHiddenGlWindow("bench", false, reason);
    if (!window) return made;
    sefra::OpenGlDeviceContext device;
    device.setHdc(window);
    made = std::make_unique<sefra::Gpu>();
    // glewInit needs a current OpenGL context, so it runs last.
    if (made->init(device, nullptr, nullptr).isError || glewInit() != GLEW_OK) made.reset();
    return made;
  }();
  if (!instance) state.SkipWithError("no OpenGL display (run under xvfb-run)");
  return instance.get();
}

}  // namespace AppBench
