#pragma once

#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "app/ClipReadings.h"
#include "gui/Thread.h"

class KovaRawHeader;
class MetaDataEntry;
class MxfProResClipRenderer;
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

namespace quicktime {
struct Reader;
}

namespace LMR {

class DpxRenderer;
class MetaDataThread;
class QuicktimeRenderer;
class Viewer;

// The playback engine: one worker ("Playback") with its own OpenGL context
// that owns the clip shown, renders the frames asked for (or those of a
// running playback) into pooled texture images, hands them to the viewer
// through the frame queue and reports position and measured rate. The GUI
// thread drives it with the posting operations, which only queue messages;
// openClip also does its checks on the caller's thread. Signals raised by
// the worker run their slots on the worker.
class PlaybackThread : public Gui::Thread {
 public:
  enum ClipKind { kQuicktimeClip = 0, kDpxClip = 1, kMxfClip = 2 };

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

  // The clip kind, frame count and in and out points count only with a path.
  class RenderFrameMessage : public Gui::Thread::Message {
   public:
    RenderFrameMessage(int frame, const std::string& path, int clipKind, int frameCount, int outPoint, int inPoint)
        : Message(kRenderFrame),
          frame(frame),
          path(path),
          clipKind(clipKind),
          frameCount(frameCount),
          outPoint(outPoint),
          inPoint(inPoint) {}
    int frame;
    std::string path;
    int clipKind;
    int frameCount;
    int outPoint;
    int inPoint;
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

  // Everything borrowed; the owner stops the frame queue and destroys this
  // thread before the viewer and the image pool. Without a viewer no
  // reference image counts as shown. Throws the context manager's ErrorValue.
  PlaybackThread(sefra::Gpu* gpu, Viewer* viewer, GuiComponents::QBaker* framePipeline,
                 Kova::ResourcePool<GuiComponents::TextureImage>* texturePool, ThreadPool* threadPool);
  ~PlaybackThread() override;

  // Picks the clip kind by extension, checks its encoding and reports it
  // through the signals (on the caller's thread), then asks the worker to
  // show frame. Throws ErrorValue.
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
  void stepForward();
  void stepBackward();
  void refreshFrame();
  void postRefresh();
  void configureFps(int rate);
  void configureLoopMode(int loop);
  // 0 is ignored; negative plays backwards.
  void setStep(int step);
  bool isPlaying() const { return mPlaying; }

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
  // The clip says its colour gamma is exactly "NACRE".
  bool isNacreEncoded(const std::string& path) const;
  // The per-frame timecode texts of the last QuickTime clip with camera
  // metadata; "00:00:00" outside the list.
  std::string relativeTimecode(int index) const;
  std::string absoluteTimecode(int index) const;

  boost::signals2::signal<void()> playbackStarted;
  boost::signals2::signal<void()> playbackStopped;
  // frame count, current frame, in point, out point, master timecode
  boost::signals2::signal<void(int, int, int, int, unsigned int)> framePositionChanged;
  // measured rate, target rate
  boost::signals2::signal<void(double, double)> frameRateChanged;
  boost::signals2::signal<void()> refreshed;
  boost::signals2::signal<void(const std::string&)> quicktimeClipOpened;
  boost::signals2::signal<void(const std::string&)> mxfClipOpened;
  boost::signals2::signal<void(const std::string&)> dpxImageOpened;
  // log encoded, Rec. 709
  boost::signals2::signal<void(bool, bool)> encodingChecked;
  boost::signals2::signal<void(unsigned int)> exposureIndexFound;
  boost::signals2::signal<void()> renderFailed;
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
  struct Renderers;
  using KeyMap = std::map<std::string, std::string>;
  // Turns a failure of the clip readers that is no ErrorValue into one, so
  // that it fails the cycle or reaches openClip's caller like any other.
  [[noreturn]] static void throwAsErrorValue(const std::exception& error);
  struct MovieCloser {
    void operator()(quicktime::Reader* movie) const;
  };

  void post(std::unique_ptr<Gui::Thread::Message> message);
  void postValue(int type, int value);
  void postStopIfPlaying();
  void dropPendingFrameRequests();
  bool pictraShown() const;
  // The clip's camera keys, read with an extractor of the calling thread.
  static KeyMap clipKeys(const std::string& path);
  // Decides log encoding and the notice of a DPX image, emitting the signals.
  void checkDpxEncoding(const std::string& path, bool& logEncoded, bool& rec709);
  // The QuickTime and MXF halves of openClip; they return the exposure index.
  unsigned int checkQuicktimeClip(const std::string& path, bool& logEncoded);
  unsigned int checkMxfClip(const std::string& path, bool& logEncoded, bool& rec709);
  void forgetClipLook();

  // Worker side; each returns whether a render was asked for.
  bool handleMessage(Gui::Thread::Message& message, Timing& timing, Renderers& renderers);
  bool handleRender(const RenderFrameMessage& message, Renderers& renderers);
  bool handleStep(int step);
  void openClipForRendering(const RenderFrameMessage& message, Renderers& renderers);
  void openMxfForRendering(Renderers& renderers);
  void openQuicktimeForRendering();
  // The key rows, timecodes and squeeze of a QuickTime clip with camera keys.
  void publishQuicktimeMetadata(KeyMap keys, int width, int height);
  void readQuicktimeTimecodes();
  void clearTimecodes();
  // Posts to the metadata thread, when there is one: the clip's keys with an
  // empty header, or a frame's header with the clip's items (none when the
  // frame failed).
  void postClipKeys(KeyMap keys);
  void postFrameHeader(const KovaRawHeader& header, const std::vector<MetaDataEntry>& items);
  double frameDelay(const Timing& timing) const;
  // False when the playback ran out of its range and stopped.
  bool advanceFrame();
  // Clears the playing flag and reports the rate (0, 0) and the stop.
  void endPlayback();
  void renderCurrentFrame(Timing& timing, Renderers& renderers);
  // Each renders the current frame into image, fills header and returns the
  // clip's own rate for "Auto".
  double renderMxfFrame(Renderers& renderers, KovaRawHeader& header, GuiComponents::TextureImage& image);
  double renderQuicktimeFrame(Renderers& renderers, GuiComponents::TextureImage& image);
  double renderDpxFrame(Renderers& renderers, KovaRawHeader& header, GuiComponents::TextureImage& image);
  void updateRate(Timing& timing, double delay);
  bool hasClip() const { return mFrameCount > 0; }

  sefra::Gpu* mGpu;
  Viewer* mViewer;
  GuiComponents::QBaker* mFramePipeline;
  Kova::ResourcePool<GuiComponents::TextureImage>* mTexturePool;
  ThreadPool* mThreadPool;
  std::atomic<MetaDataThread*> mMetaDataThread{nullptr};

  Gui::Thread::MessageQueue mQueue;
  std::string mClipPath;
  int mClipKind = kDpxClip;
  // Written by the worker; the GUI thread reads the points and the size.
  int mFrameCount = 0;
  int mCurrentFrame = 0;
  std::atomic<int> mOutPoint{0};
  std::atomic<int> mInPoint{0};
  std::atomic<int> mFrameWidth{0};
  std::atomic<int> mFrameHeight{0};
  std::atomic<bool> mPlaying{false};
  std::atomic<int> mPlayStep{1};
  bool mLoop = false;

  // Rate of the QuickTime clip being opened, frames per 1000 seconds.
  std::atomic<int> mProjectRate{24000};
  std::unique_ptr<quicktime::Reader, MovieCloser> mMovie;

  // Written by the GUI thread while the worker may read them.
  mutable std::mutex mLookMutex;
  ClipLook mLook;
  // The QuickTime clip's key rows as last published, without the look's.
  std::string mPublishedPath;
  KeyMap mPublishedKeys;
  // Written by the worker, read by the time label on either thread.
  mutable std::mutex mTimecodeMutex;
  std::vector<std::string> mRelativeTimecodes;
  std::vector<std::string> mAbsoluteTimecodes;
};

}  // namespace LMR
