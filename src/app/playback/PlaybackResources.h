#pragma once

#include <functional>
#include <memory>

class ThreadPool;

namespace GuiComponents {
class QBaker;
class TextureImage;
}  // namespace GuiComponents

namespace Kova {
template <class T>
class ResourcePool;
}

namespace sefra {
class Gpu;
}

namespace LMR {

class PlaybackThread;

// What the player renders with: the one-stage frame queue from the playback
// thread to the viewer, the pool of texture images the frames are rendered
// into, and the playback thread, started on them once the viewer exists.
// Everything here is made and ended on the GUI thread.
class PlaybackResources {
 public:
  // Frames in flight between playback and viewer.
  static constexpr int kTextureImageCount = 4;

  PlaybackResources(sefra::Gpu* gpu, ThreadPool* threadPool);
  ~PlaybackResources();
  PlaybackResources(const PlaybackResources&) = delete;
  PlaybackResources& operator=(const PlaybackResources&) = delete;

  // pictraShown asks whether the viewer shows the reference image.
  void startThread(std::function<bool()> pictraShown);
  // The frame queue stops first so that no frame is baked any more and a
  // playback worker waiting for a pool image gets one back; then the worker
  // goes. The queue and the pool stay for the viewer until this object goes.
  void stopThread();

  GuiComponents::QBaker* getFramePipeline() const { return mFramePipeline.get(); }
  Kova::ResourcePool<GuiComponents::TextureImage>* getTexturePool() const { return mTexturePool.get(); }
  PlaybackThread* getPlaybackThread() const { return mPlaybackThread.get(); }
  // What the playback thread reduces played frames by, now and once it
  // starts (see PlaybackThread::setPlayedFrameReduction).
  void setPlayedFrameReduction(int factor);

 private:
  sefra::Gpu* mGpu;
  ThreadPool* mThreadPool;
  std::unique_ptr<GuiComponents::QBaker> mFramePipeline;
  std::unique_ptr<Kova::ResourcePool<GuiComponents::TextureImage>> mTexturePool;
  std::unique_ptr<PlaybackThread> mPlaybackThread;
  int mPlayedFrameReduction = 1;
};

}  // namespace LMR
