#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <memory>
#include <string>
#include <thread>

#include "ResourceWindowEnvironment.h"
#include "gui/Object.h"
#include "guicomponents/ImagePreviewElement.h"
#include "guicomponents/ImagePreviewThread.h"
#include "metadata/KovaRawHeader.h"
#include "sefra/FrameBuffer.h"
#include "sefra/Gpu.h"
#include "sefra/ScopedBind.h"

namespace PreviewBenchCases {

namespace {

// The rendered frame: HD, or already thumbnail-sized (the thread's own cost).
constexpr int kFrameSizes[2][2] = {{1920, 1080}, {160, 90}};

// An HD RGB16 frame cleared to a colour: the cost of a real decoder is left
// out, so that the hand-over itself is measured.
sefra::Texture clearedFrame(sefra::Gpu* gpu, int frameIndex, int size) {
  sefra::Texture texture(gpu);
  if (texture
          .create(kFrameSizes[size][0], kFrameSizes[size][1], 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                  GL_CLAMP_TO_EDGE)
          .isError)
    return sefra::Texture(gpu);
  sefra::scoped_bind target(texture.getFrameBuffer(false));
  glClearColor(static_cast<float>(frameIndex % 7) / 7.0f, 0.3f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  return texture;
}

class ClearingPreviewThread : public GuiComponents::ImagePreviewThread {
 public:
  ClearingPreviewThread(Gui::Object* owner, int size) : ImagePreviewThread(owner), mSize(size) {}
  ~ClearingPreviewThread() override { stop(); }

 protected:
  sefra::Texture renderPreview(const std::string&, const std::string&, int frameIndex, KovaRawHeader&) override {
    return clearedFrame(owner->getGpu(), frameIndex, mSize);
  }

 private:
  int mSize;
};

// A tile answered directly on the GUI thread, then drawn: the thumbnail copy
// alone.
void BM_ThumbnailCopy(benchmark::State& state) {
  BenchSupport::ResourceWindowEnvironment* environment = BenchSupport::ResourceWindowEnvironment::get(state);
  if (!environment) return;
  ClearingPreviewThread thread(environment->window.get(), 0);
  GuiComponents::ImagePreviewElement tile(environment->window.get(), &thread, false);
  const sefra::Texture frame = clearedFrame(environment->gpu.get(), 1, 0);
  const KovaRawHeader header;
  for (auto _ : state) {
    tile.setPreview("/clips/A001.kov", -1, 1, frame, header);
    benchmark::DoNotOptimize(tile.draw(0, 0, 900, 100, false));
    glFinish();
  }
  state.SetItemsProcessed(state.iterations());
}

// A scrubbing step through the preview thread: a frame request, the worker
// rendering on its own context and answering, the GUI thread's thumbnail copy.
// Argument 0: HD frames; 1: frames already 90 pixels high.
void BM_ScrubThroughThread(benchmark::State& state) {
  BenchSupport::ResourceWindowEnvironment* environment = BenchSupport::ResourceWindowEnvironment::get(state);
  if (!environment) return;
  ClearingPreviewThread thread(environment->window.get(), static_cast<int>(state.range(0)));
  thread.start();
  GuiComponents::ImagePreviewElement tile(environment->window.get(), &thread, false);
  tile.requestPreview("/clips/A001.kov");
  while (!tile.isReady()) std::this_thread::yield();
  tile.draw(0, 0, 900, 100, false);
  int frame = 0;
  for (auto _ : state) {
    tile.requestFrame(++frame);
    while (tile.outstanding.load() > 0) std::this_thread::yield();
    benchmark::DoNotOptimize(tile.draw(0, 0, 900, 100, false));
    glFinish();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ThumbnailCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrubThroughThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace PreviewBenchCases
