/*
 * Times two small operations: copying and dropping a storage handle, from one thread or from eight
 * on the same storage, and asking again for a GL context. The handle case shares one static
 * pointer between its threads; the context case needs an X display and sets up a window and device
 * before timing.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "base/ErrorValue.h"
#include "platform/gui/GlContext.h"
#include "sefra/ContextManagerBase.h"
#include "sefra/Gpu.h"
#include "sefra/ManagedStorage.h"
#include "sefra/OpenGlDeviceContext.h"
#include "sefra/StorageProperty.h"

namespace HandleBenchCases {

namespace {

struct Storage : sefraManagedStorage {};

// Copying and dropping a handle of one shared storage, from 1 or 8 threads.
void BM_HandleCopyAndDestroy(benchmark::State& state) {
  static sefraStorageProperty<Storage>* shared = nullptr;
  // Only thread 0 creates and deletes the handle. The loop's start and end are barriers across the
  // threads, so the handle exists before the first copy and outlives the last.
  if (state.thread_index() == 0) shared = new sefraStorageProperty<Storage>(new Storage);
  for (auto _ : state) {
    sefraStorageProperty<Storage> copy(*shared);
    benchmark::DoNotOptimize(copy.getStorage());
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete shared;
    shared = nullptr;
  }
}
BENCHMARK(BM_HandleCopyAndDestroy)->Threads(1)->Threads(8)->UseRealTime();

// A repeated useContext on the thread that owns the context makes no GL call.
void BM_UseContextAgain(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  std::string reason;
  void* window = Platform::createHiddenGlWindow("bench", false, reason);
  sefra::OpenGlDeviceContext device;
  device.setHdc(window);
  auto gpu = std::make_unique<sefra::Gpu>();
  gpu->init(device, nullptr, nullptr);
  sefra::ContextManagerBase* contexts = gpu->getContextManager(1);
  void* main = contexts->getRenderingContext(0);
  for (auto _ : state) benchmark::DoNotOptimize(contexts->useContext(0).isError);
  // main was fetched through gpu's context manager, so that had to happen before this reset. The
  // context is released before it is deleted, and the window goes last.
  gpu.reset();
  Platform::releaseCurrentGlContext();
  Platform::deleteGlContext(main);
  Platform::destroyWindow(window);
}
BENCHMARK(BM_UseContextAgain);

}  // namespace

}  // namespace HandleBenchCases
