#include "app/playback/PlaybackThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>

#include "app/metadata/MetaDataRowCatalogue.h"
#include "app/metadata/MetaDataThread.h"
#include "app/playback/ClipFrameRenderer.h"
#include "base/ErrorValue.h"
#include "base/FrameTimeline.h"
#include "base/HighPerfTimer.h"
#include "base/ResourcePool.h"
#include "base/RunningStatistics.h"
#include "clips/reader/ClipReader.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/image/TextureImage.h"
#include "metadata/KovaRawHeader.h"
#include "platform/gui/GlContext.h"
#include "sefra/ContextManagerBase.h"
#include "sefra/GlTurn.h"
#include "sefra/Gpu.h"

namespace LMR {

namespace {

// The header word of the camera header that playback reports.
constexpr int kMasterTimecodeOffset = 424;

sefra::ContextManagerBase* contextManagerOf(sefra::Gpu* gpu) { return gpu->getContextManager(sefra::kFrameworkOpenGl); }

// The worker's context stops being current when the worker ends, so that
// the owner can delete it from its own thread.
class CurrentContext {
 public:
  CurrentContext(sefra::Gpu* gpu, sefra::ContextKey key) {
    sefra::GlTurn turn;
    throwOnError(contextManagerOf(gpu)->useContext(key));
  }
  ~CurrentContext() {
    sefra::GlTurn turn;
    Platform::releaseCurrentGlContext();
  }
  CurrentContext(const CurrentContext&) = delete;
  CurrentContext& operator=(const CurrentContext&) = delete;
};

}  // namespace

// Pacing and rate measurement of the worker.
struct PlaybackThread::Timing {
  double targetRate = 0.0;
  double measuredRate = 0.0;
  double lastRenderTime = 0.0;
  bool limit = true;
  bool autoRate = true;
  RunningStatistics statistics{0.1};
  Kova::HighPerfTimer clock;
  // The next played frame waits for its time here, so that the worker
  // answers requests meanwhile: it is due at dueAt, after the delay that
  // was worked out for it. A play or rate request works it out anew.
  bool scheduled = false;
  double scheduledDelay = 0.0;
  std::chrono::steady_clock::time_point dueAt;
};

PlaybackThread::PlaybackThread(sefra::Gpu* gpu, PictraShownQuery pictraShown, GuiComponents::QBaker* framePipeline,
                               Kova::ResourcePool<GuiComponents::TextureImage>* texturePool, ThreadPool* threadPool)
    : Gui::Thread(1),
      mGpu(gpu),
      mPictraShown(std::move(pictraShown)),
      mFramePipeline(framePipeline),
      mTexturePool(texturePool),
      mThreadPool(threadPool) {
  throwOnError(contextManagerOf(mGpu)->requestContext(sefra::contextKey(this)));
  setName("Playback");
  start();
}

PlaybackThread::~PlaybackThread() {
  mQueue.clear();
  postValue(kQuit, 0);
  join();
  contextManagerOf(mGpu)->releaseContext(sefra::contextKey(this));
}

// ---- posting operations (caller's thread) ----

void PlaybackThread::post(std::unique_ptr<Gui::Thread::Message> message) { mQueue.push(std::move(message), 1, true); }

void PlaybackThread::postValue(int type, int value) { post(std::make_unique<ValueMessage>(type, value)); }

// A new frame request makes the frames, steps and starts still queued
// pointless; the user's in and out points, rate and loop mode still count,
// and so do a refresh its caller waits on and the end of the thread.
void PlaybackThread::dropPendingFrameRequests() {
  mQueue.removeIf([](Gui::Thread::Message* message) {
    const int type = message->mType;
    return type != kInPoint && type != kOutPoint && type != kConfigureFps && type != kConfigureLoopMode &&
           type != kRefresh && type != kQuit;
  });
}

void PlaybackThread::postStopIfPlaying() {
  if (!mPlaying) return;
  dropPendingFrameRequests();
  post(std::make_unique<Gui::Thread::Message>(kStopPlayback));
}

void PlaybackThread::renderFrame(int frame) {
  dropPendingFrameRequests();
  postStopIfPlaying();
  post(std::make_unique<RenderFrameMessage>(frame, std::string(), nullptr, 0, 0));
}

void PlaybackThread::goToFirstFrame() { renderFrame(0); }
void PlaybackThread::goToLastFrame() { renderFrame(2147483647); }
void PlaybackThread::goToInPoint() { renderFrame(mInPoint); }
void PlaybackThread::goToOutPoint() { renderFrame(mOutPoint); }
void PlaybackThread::setInPoint(int frame) { postValue(kInPoint, frame); }
void PlaybackThread::setOutPoint(int frame) { postValue(kOutPoint, frame); }

void PlaybackThread::play() {
  if (!mPlaying) post(std::make_unique<Gui::Thread::Message>(kStartPlayback));
}

void PlaybackThread::stop() { postStopIfPlaying(); }

void PlaybackThread::stopAndReport() { post(std::make_unique<Gui::Thread::Message>(kStopPlayback)); }

void PlaybackThread::stepForward() {
  postStopIfPlaying();
  postValue(kStepFrame, 1);
}

void PlaybackThread::stepBackward() {
  postStopIfPlaying();
  postValue(kStepFrame, -1);
}

void PlaybackThread::refreshFrame() {
  if (mPlaying) return;
  dropPendingFrameRequests();
  post(std::make_unique<RenderFrameMessage>(kCurrentFrame, std::string(), nullptr, 0, 0));
}

void PlaybackThread::postRefresh() {
  postStopIfPlaying();
  post(std::make_unique<Gui::Thread::Message>(kRefresh));
}

void PlaybackThread::setMetaDataThread(MetaDataThread* thread) {
  if (thread) mMetaDataThread = thread;
}

void PlaybackThread::configureFps(int rate) { postValue(kConfigureFps, rate); }
void PlaybackThread::configureLoopMode(int loop) { postValue(kConfigureLoopMode, loop); }

void PlaybackThread::setStep(int step) {
  if (step != 0) mPlayStep = step;
}

// ---- worker ----

void PlaybackThread::run(int) {
  CurrentContext context(mGpu, sefra::contextKey(this));
  Timing timing;
  ClipFrameRenderer renderer(mGpu, mThreadPool);
  const auto fail = [this, &renderer](const std::string& reason, bool missing = false) {
    mAheadWanted = false;
    if (mPlaying) endPlayback(renderer);
    reportFailedPosition();
    (missing ? frameMissing : renderFailed)(reason);
  };
  while (!mStop) {
    std::unique_ptr<Gui::Thread::Message> message = nextMessage(timing, renderer);
    try {
      bool render = message && handleMessage(*message, timing, renderer);
      bool played = false;
      double delay = 0.0;
      if (mPlaying && millisecondsToNextFrame(timing) == 0) {
        delay = timing.scheduledDelay;
        timing.scheduled = false;
        if (!advanceFrame(renderer)) continue;
        render = played = true;
      }
      if (render) {
        renderCurrentFrame(timing, renderer);
        if (played) updateRate(timing, delay);
      }
      cycleFinished();
      if (mAheadWanted) renderAhead(renderer);
    } catch (const ErrorValue& error) {
      fail(error.message, error.code == Clips::kFrameMissing);
    } catch (const std::exception& error) {
      // A reader's library may throw its own exceptions: the clip shows as
      // failed all the same, and the thread serves the next request.
      fail(error.what());
    }
  }
  mAheadImage.reset();
}

// Stopped, the thread waits for the next request; the renderer's rows go
// once a while passes without one: a step or a scrub follows the one before
// well within it, and reuses them.
std::unique_ptr<Gui::Thread::Message> PlaybackThread::nextMessage(Timing& timing, ClipFrameRenderer& renderer) {
  if (mPlaying) return mQueue.popFor(millisecondsToNextFrame(timing));
  if (!renderer.keepsRows()) return mQueue.pop();
  constexpr unsigned int kRowsKeptMilliseconds = 1000;
  std::unique_ptr<Gui::Thread::Message> message = mQueue.popFor(kRowsKeptMilliseconds);
  if (!message) renderer.releaseKeptRows();
  return message;
}

bool PlaybackThread::handleMessage(Gui::Thread::Message& message, Timing& timing, ClipFrameRenderer& renderer) {
  switch (message.mType) {
    case kRenderFrame:
      return handleRender(static_cast<RenderFrameMessage&>(message));
    case kStepFrame:
      return handleStep(static_cast<ValueMessage&>(message).value);
    case kInPoint:
      mInPoint = static_cast<ValueMessage&>(message).value;
      return false;
    case kOutPoint:
      mOutPoint = static_cast<ValueMessage&>(message).value;
      return false;
    case kStopPlayback:
      endPlayback(renderer);
      return false;
    case kStartPlayback:
      // Nothing to play before the first clip.
      if (!hasClip()) return false;
      timing.lastRenderTime = 0.0;
      timing.statistics.reset();
      timing.clock.start();
      timing.scheduled = false;
      mPlaying = true;
      playbackStarted();
      return false;
    case kConfigureFps: {
      const int rate = static_cast<ValueMessage&>(message).value;
      timing.limit = rate != kRateOff;
      if (rate == kRateAuto) timing.autoRate = true;
      if (rate > 0) {
        timing.autoRate = false;
        timing.targetRate = rate;
      }
      timing.clock.start();
      timing.statistics.reset();
      timing.scheduled = false;
      return false;
    }
    case kConfigureLoopMode:
      mLoop = static_cast<ValueMessage&>(message).value != 0;
      return false;
    case kRefresh:
      refreshed();
      return false;
    case kQuit:
      mPlaying = false;
      mStop = true;
      return false;
    default:
      return false;
  }
}

bool PlaybackThread::handleRender(const RenderFrameMessage& message) {
  if (message.frame != kCurrentFrame) {
    if (!message.path.empty()) {
      openClipForRendering(message);
      const int out = message.outPoint;
      mOutPoint = out < 1 || out > mFrameCount ? mFrameCount - 1 : out;
      mInPoint = message.inPoint;
    }
    if (!hasClip()) return false;
    mCurrentFrame = std::clamp(message.frame, 0, mFrameCount - 1);
  }
  return hasClip();
}

// Steps before the first clip are ignored: there is no frame count to wrap by.
bool PlaybackThread::handleStep(int step) {
  if (!hasClip()) return false;
  const int64_t wrapped =
      ((static_cast<int64_t>(mFrameCount) + step + mCurrentFrame) % mFrameCount + mFrameCount) % mFrameCount;
  mCurrentFrame = std::max<int>(mInPoint, std::min<int>(mOutPoint, static_cast<int>(wrapped)));
  return true;
}

// The timecode lists belong to the clip shown: a clip without them must not
// show those of the clip before.
void PlaybackThread::openClipForRendering(const RenderFrameMessage& message) {
  mRenderedClip = message.clipGeneration;
  mClipPath = message.path;
  mReader = message.reader;
  mFrameWidth = 0;
  mFrameHeight = 0;
  mFrameCount = 0;
  mClipFrameRate = 0.0;
  clearTimecodes();
  if (!mReader) throw ErrorValue("Unknown file format: %s", mClipPath.c_str());
  const Clips::ClipInfo& info = mReader->info();
  mFrameWidth = static_cast<int>(std::min<uint32_t>(info.width, INT32_MAX));
  mFrameHeight = static_cast<int>(std::min<uint32_t>(info.height, INT32_MAX));
  mClipFrameRate = info.frameRate > 0.0 ? info.frameRate : info.autoRate;
  if (info.hasCameraKeys) {
    publishCameraKeys(info);
  } else if (info.hasCameraHeader) {
    clipMetadataAvailable(true);
  } else if (info.traits.stillFrames) {
    clipMetadataAvailable(false);
  } else {
    publishReaderFacts(info);
  }
  mFrameCount = std::max(info.frameCount, 0);
  if (mFrameCount < 1) throw ErrorValue("No frames in %s", mClipPath.c_str());
  mAheadWanted = true;
}

// A frame is due one period after the one before was due, not one period
// after that one was done: a frame that took longer than its period is made
// up by the next ones instead of slowing the playback for good. A playback
// more than a period behind (one that cannot keep up, or its first frame)
// counts from now.
std::chrono::steady_clock::time_point PlaybackThread::nextFrameDue(const Timing& timing,
                                                                   std::chrono::steady_clock::time_point now) {
  if (timing.targetRate == 0.0 || timing.lastRenderTime <= 0.0 || !timing.limit) return now;
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double, std::milli>(1000.0 / timing.targetRate));
  const auto due = timing.dueAt + period;
  return due + period < now ? now : due;
}

// Whole milliseconds, rounded up, until the next played frame is due (0
// when it is); its time is worked out when the first cycle asks.
unsigned int PlaybackThread::millisecondsToNextFrame(Timing& timing) const {
  const auto now = std::chrono::steady_clock::now();
  if (!timing.scheduled) {
    timing.scheduled = true;
    timing.dueAt = nextFrameDue(timing, now);
    timing.scheduledDelay = std::max(std::chrono::duration<double, std::milli>(timing.dueAt - now).count(), 0.0);
  }
  const double left = std::chrono::duration<double, std::milli>(timing.dueAt - now).count();
  return left > 0.0 ? static_cast<unsigned int>(std::ceil(std::min(left, 4.0e9))) : 0u;
}

// Every end of a playback clears the measured rate, so that no display of
// it stays behind from the last frame played. The frame it stops on is
// there at full size before the stop is reported, for what looks closer at
// it then (the pixel picker, a snapshot); a failure to send it is reported
// like a frame's, and the stop all the same.
void PlaybackThread::endPlayback(ClipFrameRenderer& renderer) {
  mPlaying = false;
  try {
    showFullSize(renderer);
  } catch (const ErrorValue& error) {
    renderFailed(error.message);
  } catch (const std::exception& error) {
    renderFailed(error.what());
  }
  frameRateChanged(0.0, 0.0);
  playbackStopped();
}

// The same stamp: the frame's position is the one shown already.
void PlaybackThread::showFullSize(ClipFrameRenderer& renderer) {
  if (!mShownReduced) return;
  const GuiComponents::FrameStamp stamp = *mShownReduced;
  mShownReduced.reset();
  std::shared_ptr<GuiComponents::TextureImage> image = mTexturePool->acquire();
  renderer.renderFullSize(*image);
  image->setStamp(stamp);
  mFramePipeline->push(std::move(image));
}

bool PlaybackThread::advanceFrame(ClipFrameRenderer& renderer) {
  int next = mCurrentFrame + mPlayStep;
  if (next < mInPoint || next > mOutPoint) {
    if (!mLoop) {
      endPlayback(renderer);
      return false;
    }
    next = next < mInPoint ? mOutPoint.load() : mInPoint.load();
  }
  mCurrentFrame = next;
  return true;
}

void PlaybackThread::renderCurrentFrame(Timing& timing, ClipFrameRenderer& renderer) {
  // A frame that fails takes the rows of the one on show.
  mShownReduced.reset();
  std::shared_ptr<GuiComponents::TextureImage> image = takeRenderedAhead();
  const bool rendered = image != nullptr;
  if (!rendered) image = mTexturePool->acquire();
  aboutToRender();
  KovaRawHeader header;
  const double clipRate = renderClipFrame(renderer, header, *image, rendered);
  if (timing.autoRate) timing.targetRate = clipRate;
  const FramePosition position{mFrameCount, mCurrentFrame, mInPoint, mOutPoint,
                               header.fileHeader().u32(kMasterTimecodeOffset)};
  const uint64_t render = ++mRenderedFrames;
  const GuiComponents::FrameStamp stamp{position.frame, mRenderedClip, render};
  image->setStamp(stamp);
  mFramePositions.record(render, position);
  FrameTimeline::mark(FrameTimeline::Stage::kQueued);
  mFramePipeline->push(std::move(image));
  if (!rendered && renderer.hasReducedFrame()) mShownReduced = stamp;
  framePositionChanged(position.frameCount, position.frame, position.inPoint, position.outPoint, position.timecodeWord);
}

// A play pressed at a clip's first picture would otherwise wait for the
// next frame's decode and upload, the first upload into a fresh texture of
// the pool among it, on top of the window's draws. Only after an opening
// (a scrub renders frame after frame and needs no guess), only while no
// request waits, only into an image no one waits for, and only for a movie:
// a still-image sequence's next frame is a file of its own, which may be
// gone or changed by the time it is asked for.
void PlaybackThread::renderAhead(ClipFrameRenderer& renderer) {
  mAheadWanted = false;
  const int next = mCurrentFrame + mPlayStep;
  if (mPlaying || mQueue.size() > 0 || !mReader || mReader->stillFrames() || next < mInPoint || next > mOutPoint)
    return;
  try {
    std::shared_ptr<GuiComponents::TextureImage> image = mTexturePool->tryAcquire();
    if (!image) return;
    renderer.renderFrame(*mReader, next, *image);
    mAheadImage = std::move(image);
    mAheadFrame = next;
    mAheadClip = mRenderedClip;
  } catch (const ErrorValue&) {
  } catch (const std::exception&) {
  }
}

std::shared_ptr<GuiComponents::TextureImage> PlaybackThread::takeRenderedAhead() {
  std::shared_ptr<GuiComponents::TextureImage> image = std::move(mAheadImage);
  mAheadImage.reset();
  if (image && (mAheadFrame != mCurrentFrame || mAheadClip != mRenderedClip)) image.reset();
  return image;
}

// A step or a played frame moved the position before its frame failed: the
// next step starts from there, so the counter and the timeline say so,
// though the viewer keeps the last picture that could be shown.
void PlaybackThread::reportFailedPosition() {
  if (!hasClip()) return;
  ++mRenderedFrames;
  framePositionChanged(mFrameCount, mCurrentFrame, mInPoint, mOutPoint, 0);
}

// A clip whose frames carry their camera header sends each to the metadata
// thread; a frame that fails still shows the header as far as it was read.
double PlaybackThread::renderClipFrame(ClipFrameRenderer& renderer, KovaRawHeader& header,
                                       GuiComponents::TextureImage& image, bool rendered) {
  if (!mReader) throw ErrorValue("No clip open");
  const Clips::ClipInfo& info = mReader->info();
  // Frames of other tools' MXF carry no header: the reader's facts stand.
  const bool headers = info.traits.frameHeaders && info.hasCameraHeader;
  Clips::ClipFrameMetadata frame;
  try {
    if (!rendered) renderer.renderFrame(*mReader, mCurrentFrame, image, mPlaying ? mPlayedFrameReduction.load() : 1);
    frame = mReader->frameMetadata(mCurrentFrame);
  } catch (const ErrorValue&) {
    if (headers) postFrameHeader(headerAsRead(), {});
    throw;
  }
  KovaRawMeta::copyFileHeader(header.fileHeader(), frame.header);
  if (info.frameRate <= 0.0) mClipFrameRate = frame.autoRate;
  if (headers) postFrameHeader(header, info.recordedLook);
  return frame.autoRate;
}

// The current frame's header as far as it can be read; all zero when not.
KovaRawHeader PlaybackThread::headerAsRead() {
  KovaRawHeader header;
  try {
    KovaRawMeta::copyFileHeader(header.fileHeader(), mReader->frameMetadata(mCurrentFrame).header);
  } catch (const ErrorValue&) {
  }
  return header;
}

// A movie without camera metadata shows what its reader knows, its time
// codes too; one that knows nothing worth a row has no metadata.
void PlaybackThread::publishReaderFacts(const Clips::ClipInfo& info) {
  keepTimecodes(info);
  KeyMap facts = MetaDataRowCatalogue::readerFacts(info);
  const bool available = !facts.empty();
  if (available) postClipKeys(std::move(facts));
  clipMetadataAvailable(available);
}

void PlaybackThread::postClipKeys(KeyMap keys) {
  MetaDataThread* thread = mMetaDataThread;
  if (!thread) return;
  KovaRawHeader empty;
  thread->postHeaderWithMap(empty.fileHeaderConst(), std::move(keys));
}

void PlaybackThread::postFrameHeader(const KovaRawHeader& header, const std::vector<MetaDataEntry>& items) {
  MetaDataThread* thread = mMetaDataThread;
  if (!thread) return;
  if (items.empty()) {
    thread->postHeader(header.fileHeaderConst());
  } else {
    thread->postHeaderWithItems(header.fileHeaderConst(), items);
  }
}

void PlaybackThread::updateRate(Timing& timing, double delay) {
  if (timing.lastRenderTime > 0.0) {
    timing.statistics.add(1000.0 / (timing.lastRenderTime + delay));
    timing.measuredRate = timing.statistics.mean();
    frameRateChanged(timing.measuredRate, timing.targetRate);
    if (timing.statistics.count() > static_cast<int>(timing.targetRate)) timing.statistics.reset();
  }
  timing.lastRenderTime = timing.clock.lapMilliseconds() - delay;
}

}  // namespace LMR
