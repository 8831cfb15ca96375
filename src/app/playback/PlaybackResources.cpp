/*
 * Makes the frame queue and fills the texture pool on construction, then lends both to the
 * playback thread as plain pointers in startThread. The thread therefore has to end before either
 * of them goes, which is why the destructor begins with stopThread.
 */
#include "app/playback/PlaybackResources.h"

#include <utility>

#include "app/playback/PlaybackThread.h"
#include "base/ResourcePool.h"
#include "base/ThreadPool.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/image/TextureImage.h"

namespace LMR {

PlaybackResources::PlaybackResources(sefra::Gpu* gpu, ThreadPool* threadPool)
    : mGpu(gpu),
      mThreadPool(threadPool),
      mFramePipeline(std::make_unique<GuiComponents::QBaker>(1)),
      mTexturePool(std::make_unique<Kova::ResourcePool<GuiComponents::TextureImage>>()) {
  for (int i = 0; i < kTextureImageCount; ++i) {
    std::shared_ptr<void> noMemory;
    auto image = std::make_unique<GuiComponents::TextureImage>(mGpu, noMemory);
    image->threadPool = mThreadPool;
    mTexturePool->add(std::move(image));
  }
}

// The pool goes before the queue, as the viewer's frames return to it.
PlaybackResources::~PlaybackResources() {
  stopThread();
  mTexturePool.reset();
  mFramePipeline.reset();
}

void PlaybackResources::startThread(std::function<bool()> pictraShown) {
  mPlaybackThread = std::make_unique<PlaybackThread>(mGpu, std::move(pictraShown), mFramePipeline.get(),
                                                     mTexturePool.get(), mThreadPool);
  // A factor set before the thread existed was only stored, so it is handed over here:
  // setPlayedFrameReduction(2) followed by startThread gives the new thread 2.
  mPlaybackThread->setPlayedFrameReduction(mPlayedFrameReduction);
}

void PlaybackResources::setPlayedFrameReduction(int factor) {
  mPlayedFrameReduction = factor;
  if (mPlaybackThread) mPlaybackThread->setPlayedFrameReduction(factor);
}

void PlaybackResources::stopThread() {
  mFramePipeline->stop();
  // Destroying the thread object joins its worker, so no worker uses the queue or pool after this
  // line.
  mPlaybackThread.reset();
}

}  // namespace LMR
