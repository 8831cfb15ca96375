#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "base/BasicLogger.h"
#include "base/ElementIdHashedString.h"
#include "base/ErrorValue.h"
#include "gpunodes/NodePortIn.h"
#include "gpunodes/NodePortOutImg.h"
#include "gpunodes/TransitionNode.h"
#include "platform/gui/GlContext.h"
#include "sefra/Gpu.h"
#include "sefra/OpenGlDeviceContext.h"
#include "sefra/Texture.h"
#include "sefra/TextureCopies.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace TransferBenchCases {

// A 4096 x 2160 16-bit RGB frame to a texture and back, through two
// transition nodes and through the GPU layer's copies they call, on one
// driver.
namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 2160;

// A hidden window whose main context stays current for the whole run.
sefra::Gpu* gpuOrSkip(benchmark::State& state) {
  static std::unique_ptr<sefra::Gpu> gpu = [] {
    std::unique_ptr<sefra::Gpu> made;
    std::string reason;
    void* window = std::getenv("DISPLAY") ? Platform::createHiddenGlWindow("bench", false, reason) : nullptr;
    if (!window) return made;
    sefra::OpenGlDeviceContext device;
    device.setHdc(window);
    made = std::make_unique<sefra::Gpu>();
    if (made->init(device, nullptr, nullptr).isError || glewInit() != GLEW_OK) made.reset();
    return made;
  }();
  if (!gpu) state.SkipWithError("no OpenGL display (run under xvfb-run)");
  return gpu.get();
}

Tobel::img<unsigned short> randomFrame() {
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> frame(3, kHeight, kWidth, Tobel::Alignment(), allocator);
  std::mt19937 random(11);
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) frame[k].line(y)[x] = static_cast<unsigned short>(random());
  return frame;
}

// Two nodes' worth of bytes per iteration: up and down.
void countBytes(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * 2 * int64_t{kWidth} * kHeight * 3 * 2);
}

// A node that owns the producing port, so the first node has something to read.
class Source : public TransitionNode {
 public:
  Source(sefra::Gpu* gpu, const Kova::Memory::MemAllocator& allocator)
      : TransitionNode(ElementIdHashedString("Bench", "Source"), gpu, Tobel::Alignment(), allocator) {
    setInType(0);
    setOutType(0);
  }
};

void BM_ThroughNodes(benchmark::State& state) {
  sefra::Gpu* gpu = gpuOrSkip(state);
  if (!gpu) return;
  // The timing lines go to the log at debug level; keep the console quiet.
  BasicLogger::instance();
  BasicLogger::setConsoleLevels(false);
  Kova::Memory::StandardMemAllocator allocator;
  Source source(gpu, allocator);
  static_cast<sefra::NodePortOutImg*>(source.outPort("out"))->set(randomFrame());
  TransitionNode upload(ElementIdHashedString("Bench", "Upload"), gpu, Tobel::Alignment(), allocator);
  TransitionNode download(ElementIdHashedString("Bench", "Download"), gpu, Tobel::Alignment(), allocator);
  upload.setInType(0);
  upload.setOutType(4);
  download.setInType(4);
  download.setOutType(0);
  upload.inPort("in")->connect(source.outPort("out"));
  download.inPort("in")->connect(upload.outPort("out"));
  // The first frame makes the texture, the image and the pixel buffers.
  upload.process();
  download.process();
  for (auto _ : state) {
    upload.process();
    download.process();
  }
  download.inPort("in")->connect(nullptr);
  upload.inPort("in")->connect(nullptr);
  BasicLogger::setConsoleLevels(true);
  countBytes(state);
}
BENCHMARK(BM_ThroughNodes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DirectCopies(benchmark::State& state) {
  sefra::Gpu* gpu = gpuOrSkip(state);
  if (!gpu) return;
  const Tobel::img<unsigned short> frame = randomFrame();
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> back(3, kHeight, kWidth, Tobel::Alignment(), allocator);
  sefra::Texture texture(gpu);
  if (texture.create(kWidth, kHeight, 4, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                     GL_CLAMP_TO_EDGE)
          .isError) {
    state.SkipWithError("texture not made");
    return;
  }
  // One pass first, as for the nodes: the pixel buffers are made on first use.
  sefra::imageToTexture(frame, texture);
  sefra::textureToImage(texture, back);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sefra::imageToTexture(frame, texture));
    benchmark::DoNotOptimize(sefra::textureToImage(texture, back));
  }
  countBytes(state);
}
BENCHMARK(BM_DirectCopies)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

}  // namespace TransferBenchCases
