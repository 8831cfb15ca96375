#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "app/playback/FramePositionLedger.h"
#include "clips/reader/ClipReadings.h"
#include "gui/Thread.h"
#include "guicomponents/image/FrameStamp.h"

class KovaRawHeader;
class MetaDataEntry;
class ThreadPool;

namespace Clips {
class ClipReader;
struct ClipInfo;
}  // namespace Clips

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

class ClipFrameRenderer;
class MetaDataThread;

using Clips::ClipKeyMap;
using Clips::ClipLook;

// The playback engine: one worker ("Playback") with its own OpenGL context
// that owns the clip shown, renders the frames asked for (or those of a
// running playback) into pooled texture images, hands them to the viewer
// through the frame queue and reports position and measured rate. The GUI
// thread drives it with the posting operations, which only queue messages;
// openClip also does its checks on the caller's thread. Signals raised by
// the worker run their slots on the worker. Each frame is stamped with its
// render, and its position is kept by that render for the GUI thread
// (framePositions) until the viewer shows the frame.
class PlaybackThread : public Gui::Thread {
 public:
  enum MessageType {
    kRenderFrame = 0,
    kStepFrame = 1,
    kInPoint = 2,
    kOutPoint = 3,
    kStopPlayback = 4,
    kStartPlayback = 5,
    kConfigureFps = 6,
    kConfigureLoopMode = 7,
    kRefresh = 8,
    kQuit = 9
  };

  // The clip's reader, opened by openClip, and the in and out points count
  // only with a path; the worker takes the reader over.
  class RenderFrameMessage : public Gui::Thread::Message {
   public:
    RenderFrameMessage(int frame, const std::string& path, std::shared_ptr<Clips::ClipReader> reader, int outPoint,
                       int inPoint)
        : Message(kRenderFrame),
          frame(frame),
          path(path),
          reader(std::move(reader)),
          outPoint(outPoint),
          inPoint(inPoint) {}
    int frame;
    std::string path;
    std::shared_ptr<Clips::ClipReader> reader;
    int outPoint;
    int inPoint;
    // The generation of the clip opened (frames of the same clip: 0).
    uint64_t clipGeneration = 0;
  };

  // A message with one int value.
  class ValueMessage : public Gui::Thread::Message {
   public:
    ValueMessage(int type, int value) : Message(type), value(value) {}
    int value;
  };
  using StepFrameMessage = ValueMessage;
  using InPointMessage = ValueMessage;
  using OutPointMessage = ValueMessage;
  using ConfigureFpsMessage = ValueMessage;
  using ConfigureLoopModeMessage = ValueMessage;

  // The frame that means "the current one" in a render request.
  static constexpr int kCurrentFrame = -1;
  // Rates of configureFps besides frames per second.
  static constexpr int kRateOff = -1;
  static constexpr int kRateAuto = 0;

  // Asks whether the viewer shows the reference image.
  using PictraShownQuery = std::function<bool()>;

  // Everything borrowed; the owner stops the frame queue and destroys this
  // thread before the viewer and the image pool. Without a query no
  // reference image counts as shown. Throws the context manager's ErrorValue.
  PlaybackThread(sefra::Gpu* gpu, PictraShownQuery pictraShown, GuiComponents::QBaker* framePipeline,
                 Kova::ResourcePool<GuiComponents::TextureImage>* texturePool, ThreadPool* threadPool);
  ~PlaybackThread() override;

  // Opens the clip through the clip reader registry, checks its encoding and
  // reports it through the signals (on the caller's thread), then hands the
  // open reader to the worker to show frame. Throws ErrorValue.
  void openClip(const std::string& path, int frame);
  // The worker the clip metadata goes to; null is ignored. Not owned: the
  // window deletes it after this thread.
  void setMetaDataThread(MetaDataThread* thread);
  void renderFrame(int frame);
  void goToFirstFrame();
  void goToLastFrame();
  void goToInPoint();
  void goToOutPoint();
  void setInPoint(int frame);
  void setOutPoint(int frame);
  void play();
  void stop();
  // Stops once the requests queued before are handled, playing or not, and
  // always reports the stop: every report of the frames those requests
  // render comes before it.
  void stopAndReport();
  void stepForward();
  void stepBackward();
  void refreshFrame();
  void postRefresh();
  void configureFps(int rate);
  void configureLoopMode(int loop);
  // 0 is ignored; negative plays backwards.
  void setStep(int step);
  bool isPlaying() const { return mPlaying; }
  // How much smaller than the frame the viewer shows it (1 to 16): played
  // frames go up reduced by that; others, and the frame a playback stops
  // on, at full size.
  void setPlayedFrameReduction(int factor) { mPlayedFrameReduction = factor; }

  // The clip look values the main window takes from the look of the clip
  // being opened. Each openClip forgets those of the clip before, so a
  // clip's metadata shows only the values stored for it.
  void setLookCdl(const double slope[3], const double offset[3], const double power[3], double saturation);
  void setLookVideoParameters(double videoGamma, double blackGamma, double knee);
  void setLookSaturations(double video, double red, double yellow, double green, double cyan, double blue,
                          double magenta);
  void setLookLutName(const std::string& name);
  void setLookTargetColorSpace(const std::string& text);
  // The window takes a clip's look after the clip opened, while the worker
  // may have published the clip's key rows already: the rows go out again
  // with the look's values when they belong to the clip at path.
  void publishClipLookRows(const std::string& path);
  void getLookCdl(double slope[3], double offset[3], double power[3], double& saturation) const;
  void getLookVideoParameters(double& videoGamma, double& blackGamma, double& knee) const;
  void getLookSaturations(double& video, double& red, double& yellow, double& green, double& cyan, double& blue,
                          double& magenta) const;
  std::string getLookLutName() const;
  std::string getLookTargetColorSpace() const;

  // Decimal texts of the open clip's picture size; the path is not used.
  void getImageSizeText(const std::string& path, std::string& width, std::string& height) const;
  // The file is named "pictra.dpx", or the viewer shows the reference image.
  bool isPictraImage(const std::string& path) const;
  // The clip open at path says its colour gamma is exactly "NACRE"; false
  // for any other path.
  bool isNacreEncoded(const std::string& path) const;
  // What the reader of the clip open at path read on open (its look among
  // it), for the GUI thread; null for any other path and after a failed
  // openClip.
  std::shared_ptr<const Clips::ClipInfo> openedClipInfo(const std::string& path) const;
  // The per-frame timecode texts of the clip shown, when its reader has
  // them; "00:00:00" outside the list.
  std::string relativeTimecode(int index) const;
  std::string absoluteTimecode(int index) const;
  // The rate of the clip shown in frames per second: the one its container
  // states, else the one "Auto" plays it at; 0 before a clip.
  double clipFrameRate() const { return mClipFrameRate; }
  // The frames rendered so far; in a slot of framePositionChanged, the number
  // of the render it reports.
  uint64_t renderedFrames() const { return mRenderedFrames; }
  // The positions of the frames on their way to the viewer, by the render of
  // their stamp.
  FramePositionLedger& framePositions() { return mFramePositions; }

  boost::signals2::signal<void()> playbackStarted;
  boost::signals2::signal<void()> playbackStopped;
  // frame count, current frame, in point, out point, master timecode (as
  // in FramePosition)
  boost::signals2::signal<void(int, int, int, int, unsigned int)> framePositionChanged;
  // measured rate, target rate
  boost::signals2::signal<void(double, double)> frameRateChanged;
  boost::signals2::signal<void()> refreshed;
  // The clip opened at path, with what its reader read on open (its format's
  // traits and its recorded look among it). A still frame reports before
  // its encoding is decided, a clip whose look is in its frames before the
  // encoding notice, any other clip after it.
  boost::signals2::signal<void(const std::string&, const std::shared_ptr<const Clips::ClipInfo>&)> clipOpened;
  // log encoded, Rec. 709
  boost::signals2::signal<void(bool, bool)> encodingChecked;
  boost::signals2::signal<void(unsigned int)> exposureIndexFound;
  // A frame that could not be rendered, with the reason.
  boost::signals2::signal<void(const std::string&)> renderFailed;
  // A frame of a sequence whose file has gone, with the reason.
  boost::signals2::signal<void(const std::string&)> frameMissing;
  boost::signals2::signal<void()> aboutToRender;
  boost::signals2::signal<void(const std::string&)> noticeRaised;
  boost::signals2::signal<void()> cycleFinished;
  boost::signals2::signal<void(bool)> clipMetadataAvailable;
  // anamorphic, factor
  boost::signals2::signal<void(bool, double)> squeezeFound;

  // Notices of openClip.
  static const char* const kNacreNotice;
  static const char* const kRec709Notice;

 protected:
  void run(int index) override;

 private:
  struct Timing;
  using KeyMap = ClipKeyMap;
  // Turns a failure of the clip readers that is no ErrorValue into one, so
  // that it fails the cycle or reaches openClip's caller like any other.
  [[noreturn]] static void throwAsErrorValue(const std::exception& error);
  void post(std::unique_ptr<Gui::Thread::Message> message);
  void postValue(int type, int value);
  void postStopIfPlaying();
  void dropPendingFrameRequests();
  bool pictraShown() const;
  // Decides log encoding and the notice of a still frame, which may be the
  // reference image, emitting the signals.
  void checkStillEncoding(const std::string& path, const std::shared_ptr<const Clips::ClipInfo>& info, bool& logEncoded,
                          bool& rec709);
  // Decides log encoding and the notice of a movie clip, emitting the signals.
  void checkClipEncoding(const std::string& path, const std::shared_ptr<const Clips::ClipInfo>& info);
  void forgetClipLook();
  void rememberOpenedClip(const std::string& path, std::shared_ptr<const Clips::ClipInfo> info);

  // Worker side; each returns whether a render was asked for.
  bool handleMessage(Gui::Thread::Message& message, Timing& timing, ClipFrameRenderer& renderer);
  bool handleRender(const RenderFrameMessage& message);
  bool handleStep(int step);
  void openClipForRendering(const RenderFrameMessage& message);
  // The key rows, timecodes and squeeze of a clip with camera keys.
  void publishCameraKeys(const Clips::ClipInfo& info);
  void clearTimecodes();
  // The clip's per-frame timecode lists, for the time label.
  void keepTimecodes(const Clips::ClipInfo& info);
  // Posts to the metadata thread, when there is one: the clip's keys with an
  // empty header, or a frame's header with the clip's items (none when the
  // frame failed).
  void publishReaderFacts(const Clips::ClipInfo& info);
  void postClipKeys(KeyMap keys);
  void postFrameHeader(const KovaRawHeader& header, const std::vector<MetaDataEntry>& items);
  // When the next played frame is due, now being now.
  static std::chrono::steady_clock::time_point nextFrameDue(const Timing& timing,
                                                            std::chrono::steady_clock::time_point now);
  unsigned int millisecondsToNextFrame(Timing& timing) const;
  // The next request, or none when a played frame is due or the renderer's
  // kept rows were let go.
  std::unique_ptr<Gui::Thread::Message> nextMessage(Timing& timing, ClipFrameRenderer& renderer);
  // False when the playback ran out of its range and stopped.
  bool advanceFrame(ClipFrameRenderer& renderer);
  // Clears the playing flag, sends the frame on show again at full size when
  // it went up reduced, and reports the rate (0, 0) and the stop.
  void endPlayback(ClipFrameRenderer& renderer);
  void showFullSize(ClipFrameRenderer& renderer);
  void renderCurrentFrame(Timing& timing, ClipFrameRenderer& renderer);
  // The position of a frame that failed, as a step's position is reported.
  void reportFailedPosition();
  // Renders the current frame into image, unless it holds it already
  // (rendered), fills header and returns the clip's own rate for "Auto".
  double renderClipFrame(ClipFrameRenderer& renderer, KovaRawHeader& header, GuiComponents::TextureImage& image,
                         bool rendered);
  // After a clip's opening has shown its first frame, with nothing else to
  // do: the frame a play shows next, rendered into a free image of the pool
  // and kept; when none is free, or it fails, it is rendered when asked for.
  void renderAhead(ClipFrameRenderer& renderer);
  // The image rendered ahead when it holds the current frame of the clip
  // shown; null otherwise, the image back in the pool.
  std::shared_ptr<GuiComponents::TextureImage> takeRenderedAhead();
  KovaRawHeader headerAsRead();
  void updateRate(Timing& timing, double delay);
  bool hasClip() const { return mFrameCount > 0; }

  sefra::Gpu* mGpu;
  PictraShownQuery mPictraShown;
  GuiComponents::QBaker* mFramePipeline;
  Kova::ResourcePool<GuiComponents::TextureImage>* mTexturePool;
  ThreadPool* mThreadPool;
  std::atomic<MetaDataThread*> mMetaDataThread{nullptr};

  Gui::Thread::MessageQueue mQueue;
  std::string mClipPath;
  // The worker's reader of the clip shown.
  std::shared_ptr<Clips::ClipReader> mReader;
  std::atomic<double> mClipFrameRate{0.0};
  // Written by the worker; the GUI thread reads the points and the size.
  int mFrameCount = 0;
  int mCurrentFrame = 0;
  std::atomic<int> mOutPoint{0};
  std::atomic<int> mInPoint{0};
  std::atomic<int> mFrameWidth{0};
  std::atomic<int> mFrameHeight{0};
  std::atomic<bool> mPlaying{false};
  std::atomic<int> mPlayStep{1};
  std::atomic<int> mPlayedFrameReduction{1};
  std::atomic<uint64_t> mRenderedFrames{0};
  FramePositionLedger mFramePositions;
  // Clips opened (GUI thread), and the generation of the one the worker
  // renders: the frame pipeline lets no frame of an earlier one through
  // once another is opened.
  uint64_t mOpenedClips = 0;
  uint64_t mRenderedClip = 0;
  bool mLoop = false;
  // Worker only: a clip opened and its first frame not yet followed by the
  // next one rendered ahead; that frame, of which clip, in its image.
  bool mAheadWanted = false;
  std::shared_ptr<GuiComponents::TextureImage> mAheadImage;
  int mAheadFrame = 0;
  uint64_t mAheadClip = 0;
  // Worker only: the stamp of the frame last sent when it went up reduced
  // and the renderer keeps its rows.
  std::optional<GuiComponents::FrameStamp> mShownReduced;

  // The clip openClip opened last, as its reader read it; the worker has the
  // reader itself.
  mutable std::mutex mOpenedMutex;
  std::string mOpenedPath;
  std::shared_ptr<const Clips::ClipInfo> mOpenedInfo;
  // Written by the GUI thread while the worker may read them.
  mutable std::mutex mLookMutex;
  ClipLook mLook;
  // The clip's key rows as last published, without the look's.
  std::string mPublishedPath;
  KeyMap mPublishedKeys;
  // Written by the worker, read by the time label on either thread.
  mutable std::mutex mTimecodeMutex;
  std::vector<std::string> mRelativeTimecodes;
  std::vector<std::string> mAbsoluteTimecodes;
};

}  // namespace LMR
