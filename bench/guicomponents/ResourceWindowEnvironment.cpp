/*
 * Builds the one window and GPU context that widget benchmarks draw with, on demand in get. A
 * failed step in the constructor returns early and leaves window null, which get reports as a
 * skipped benchmark; the half-built object is kept, so setup is not tried again.
 */
#include "ResourceWindowEnvironment.h"

#include <GL/glew.h>

#include <cstdlib>
#include <string>

#include "platform/gui/GlContext.h"
#include "sefra/OpenGlDeviceContext.h"

namespace BenchSupport {

ResourceWindowEnvironment* ResourceWindowEnvironment::get(benchmark::State& state) {
  static std::unique_ptr<ResourceWindowEnvironment> environment;
  if (!environment && std::getenv("DISPLAY")) environment.reset(new ResourceWindowEnvironment);
  if (!environment || !environment->window) {
    state.SkipWithError("no OpenGL display (run under xvfb-run)");
    return nullptr;
  }
  return environment.get();
}

ResourceWindowEnvironment::ResourceWindowEnvironment() {
  std::string reason;
  void* native = Platform::createHiddenGlWindow("widget bench", false, reason);
  if (!native) return;
  sefra::OpenGlDeviceContext device;
  device.setHdc(native);
  auto made = std::make_unique<sefra::Gpu>();
  if (made->init(device, nullptr, nullptr).isError || glewInit() != GLEW_OK) return;
  gpu = std::move(made);
  // The window is handed a raw GPU pointer, so gpu must be filled first.
  window = std::make_unique<ResourceWindow>(kWidth, kHeight, gpu.get());
  window->mResources.load(window.get());
}

}  // namespace BenchSupport
