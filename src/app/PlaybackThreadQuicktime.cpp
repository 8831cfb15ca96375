// QuickTime clips in the playback thread: the check of openClip on the
// caller's thread, and the worker's opening, key rows, timecodes, squeeze
// and frames.
#include <algorithm>
#include <string>

#include "app/ClipReadings.h"
#include "app/PlaybackRenderers.h"
#include "app/PlaybackThread.h"
#include "base/ErrorValue.h"
#include "clips/containers/QuicktimeFrameReader.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "extractor/MetaDataExtractor.h"
#include "guicomponents/image/TextureImage.h"
#include "metadata/KovaRawHeader.h"

namespace LMR {

namespace {

const char* const kColorGammaKey = "com.kova.camera.ColorGammaSxS";
const char* const kExposureIndexKey = "com.kova.camera.ExposureIndexAsa";
const char* const kProjectFpsKey = "com.kova.camera.ProjectFps";
const char* const kCameraModelKey = "com.kova.camera.CameraModel";
constexpr int kMetadataVersion = 3;

}  // namespace

void PlaybackThread::MovieCloser::operator()(quicktime::Reader* movie) const { quicktime::Close(movie); }

// Opens the movie once just to prove that it loads, then works from the metadata keys. A movie
// that Open refuses leaves by the first catch, before a notice, a rate or quicktimeClipOpened.
// logEncoded is written only when the gamma key exists, so the caller's starting value holds
// otherwise.
unsigned int PlaybackThread::checkQuicktimeClip(const std::string& path, bool& logEncoded) {
  try {
    quicktime::Close(quicktime::Open(path.c_str()));
  } catch (const quicktime::Error& error) {
    throwAsErrorValue(error);
  } catch (const std::exception&) {
    // Only a movie that cannot be loaded is refused here; the worker meets
    // any other trouble again when it opens the clip.
  }
  const KeyMap keys = clipKeys(path);
  const auto gamma = keys.find(kColorGammaKey);
  if (gamma == keys.end()) {
    noticeRaised(kNacreNotice);
  } else {
    logEncoded = gamma->second == "NACRE";
  }
  unsigned int exposureIndex = kDefaultExposureIndex;
  if (const auto found = keys.find(kExposureIndexKey); found != keys.end()) {
    exposureIndex = exposureIndexFromText(found->second);
  }
  // Stored here on the caller's thread and read by renderQuicktimeFrame on the worker's, hence the
  // load() there.
  if (const auto found = keys.find(kProjectFpsKey); found != keys.end()) mProjectRate = leadingInteger(found->second);
  quicktimeClipOpened(path);
  return exposureIndex;
}

void PlaybackThread::openQuicktimeForRendering() {
  // Lets go of the former movie first: if Open throws, mMovie stays empty and renderQuicktimeFrame
  // refuses instead of drawing from the old clip.
  mMovie.reset();
  try {
    mMovie.reset(quicktime::Open(mClipPath.c_str()));
    KeyMap keys = clipKeys(mClipPath);
    const int width = static_cast<int>(quicktime::GetWidth(mMovie.get()));
    const int height = static_cast<int>(quicktime::GetHeight(mMovie.get()));
    mFrameWidth = width;
    mFrameHeight = height;
    // The camera model key decides: without it the movie still opens, but no rows, squeeze or
    // timecodes are published.
    if (!keys.empty() && keys.count(kCameraModelKey)) {
      publishQuicktimeMetadata(std::move(keys), width, height);
    } else {
      clipMetadataAvailable(false);
    }
    // Clamped before the cast to a signed int: 3,000,000,000 frames would become 2,147,483,647.
    mFrameCount = static_cast<int>(std::min<uint32_t>(quicktime::GetFrameCount(mMovie.get()), INT32_MAX));
  } catch (const quicktime::Error& error) {
    throwAsErrorValue(error);
  }
}

void PlaybackThread::publishQuicktimeMetadata(KeyMap keys, int width, int height) {
  // Timecodes come first, so that they are in place when the rows are posted and the metadata is
  // announced.
  readQuicktimeTimecodes();
  keys["image_height"] = std::to_string(height);
  keys["image_width"] = std::to_string(width);
  keys["LensIris"] = "unknown";
  keys["LensFocalLength"] = "unknown";
  const ClipSqueeze squeeze = squeezeFromKeys(keys);
  squeezeFound(squeeze.anamorphic, squeeze.factor);
  {
    // Posted under the lock, so that rows with the look taken meanwhile
    // (publishClipLookRows) never arrive before these.
    std::lock_guard<std::mutex> lock(mLookMutex);
    mPublishedPath = mClipPath;
    // Copied before the look rows are added, so that publishClipLookRows starts from keys without
    // the rows of an earlier look.
    mPublishedKeys = keys;
    addClipLookRows(mLook, keys);
    postClipKeys(std::move(keys));
  }
  clipMetadataAvailable(true);
}

void PlaybackThread::publishClipLookRows(const std::string& path) {
  std::lock_guard<std::mutex> lock(mLookMutex);
  // A call for a clip other than the published one does nothing. Comparing under the lock keeps
  // path and keys a matching pair.
  if (path.empty() || path != mPublishedPath) return;
  KeyMap keys = mPublishedKeys;
  addClipLookRows(mLook, keys);
  postClipKeys(std::move(keys));
}

void PlaybackThread::readQuicktimeTimecodes() {
  MetaDataExtractor extractor;
  // The reader is given a pointer to the extractor, which is therefore declared first and
  // destroyed last.
  QuicktimeUtil reader(mClipPath, &extractor);
  const int64_t frames = std::max<int64_t>(reader.getFrameCount(), 0);
  reader.setMetadataVersion(kMetadataVersion);
  reader.setUseDynamicMetadata(true);
  reader.setExtendedMetadata(false);
  reader.readStaticKeys(false);
  reader.computeTimecodes(frames);
  // Locked only for the handover: the reading above runs without the lock, and both lists change
  // together, so a holder of the lock never sees timecodes of two clips mixed.
  std::lock_guard<std::mutex> lock(mTimecodeMutex);
  mRelativeTimecodes = reader.getRelativeTimecodes();
  mAbsoluteTimecodes = reader.getTimecodes();
}

double PlaybackThread::renderQuicktimeFrame(Renderers& renderers, GuiComponents::TextureImage& image) {
  if (!mMovie) throw ErrorValue("No movie open for %s", mClipPath.c_str());
  renderers.quicktime.renderFrame(mMovie.get(), static_cast<uint32_t>(mCurrentFrame), image);
  // A negative rate counts as 0; cast directly, -1 would turn into 4294967295.
  return autoRateOf(static_cast<uint32_t>(std::max(0, mProjectRate.load())));
}

}  // namespace LMR
