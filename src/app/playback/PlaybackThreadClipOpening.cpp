#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/playback/PlaybackThread.h"
#include "base/ErrorValue.h"
#include "base/PathFunctions.h"
#include "clips/reader/ClipReader.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "guicomponents/ParseSequenceName.h"

namespace LMR {

namespace {

const char* const kPictraFileName = "pictra.dpx";

std::string timecodeAt(const std::vector<std::string>& list, int index) {
  return index >= 0 && static_cast<size_t>(index) < list.size() ? list[index] : "00:00:00";
}

}  // namespace

const char* const PlaybackThread::kNacreNotice =
    "Please make sure the image you've loaded is in Nacre color space. \n Using e.g. a Rec 709 image may lead to "
    "unwanted results. ";
const char* const PlaybackThread::kRec709Notice = "Image is in Rec 709. Look modifications are not allowed.";

// The clip is opened here, once: the worker renders from the same reader.
// A sequence as the browser shows it ("A_[0001-0100].dpx") opens by its
// sequence name. A clip the reader refuses leaves the clip on show as it
// was, playing or not, with its look and its facts; a path of no clip kind
// at all only stops a running playback.
void PlaybackThread::openClip(const std::string& path, int frame) {
  if (!Clips::ClipReaderRegistry::handles(path)) {
    mQueue.clear();
    postStopIfPlaying();
    throw ErrorValue("Unknown file format: %s", path.c_str());
  }
  const std::string clipName = GuiComponents::parseSequenceName(path);
  std::shared_ptr<Clips::ClipReader> reader;
  try {
    reader = Clips::ClipReaderRegistry::open(clipName);
  } catch (const std::exception& error) {
    throwAsErrorValue(error);
  }
  mQueue.clear();
  const bool wasPlaying = mPlaying;
  postStopIfPlaying();
  forgetClipLook();
  // The look of the clip is taken from this copy once the signals below
  // have gone out, while the worker reads the clip.
  const auto info = std::make_shared<const Clips::ClipInfo>(reader->info());
  rememberOpenedClip(path, info);
  bool logEncoded = info->encoding.logEncoded;
  bool rec709 = info->encoding.rec709;
  if (info->traits.stillFrames) {
    checkStillEncoding(path, info, logEncoded, rec709);
  } else {
    checkClipEncoding(path, info);
  }
  encodingChecked(logEncoded, rec709);
  if (info->encoding.exposureIndex != Clips::kDefaultExposureIndex) exposureIndexFound(info->encoding.exposureIndex);
  auto render = std::make_unique<RenderFrameMessage>(frame, clipName, std::move(reader), 0, 0);
  render->clipGeneration = ++mOpenedClips;
  mFramePipeline->dropGenerationsBefore(render->clipGeneration);
  post(std::move(render));
  if (wasPlaying) post(std::make_unique<Gui::Thread::Message>(kStartPlayback));
}

void PlaybackThread::throwAsErrorValue(const std::exception& error) {
  ErrorValue value;
  value.assign(0, error.what());
  throw value;
}

// A movie that does not say how it was encoded gets the log notice. A clip
// whose look is in its frames (MXF) is announced before it, one whose look
// is in its keys (QuickTime) after it.
void PlaybackThread::checkClipEncoding(const std::string& path, const std::shared_ptr<const Clips::ClipInfo>& info) {
  const bool lookInFrames = info->traits.frameHeaders;
  if (lookInFrames) clipOpened(path, info);
  if (!info->encoding.known) noticeRaised(kNacreNotice);
  if (!info->notice.empty()) noticeRaised(info->notice);
  if (!lookInFrames) clipOpened(path, info);
}

// Still frames: a Rec. 709 frame is locked, and without the reference image
// shown a frame that does not say it is Nacre gets the notice.
void PlaybackThread::checkStillEncoding(const std::string& path, const std::shared_ptr<const Clips::ClipInfo>& info,
                                        bool& logEncoded, bool& rec709) {
  const bool isPictra = toUnixPath(path) == kPictraFileName;
  clipOpened(path, info);
  const auto gamma = info->keys.find(Clips::kColorGammaKey);
  logEncoded = true;
  rec709 = false;
  bool notice = false;
  if (gamma == info->keys.end()) {
    notice = !isPictra && !pictraShown();
  } else if (gamma->second == "REC-709") {
    logEncoded = false;
    rec709 = true;
    noticeRaised(kRec709Notice);
    return;
  } else if (!isPictra && pictraShown()) {
    if (gamma->second.empty()) {
      notice = true;
    } else {
      logEncoded = gamma->second == "NACRE";
    }
  }
  if (notice) noticeRaised(kNacreNotice);
}

bool PlaybackThread::pictraShown() const { return mPictraShown && mPictraShown(); }

bool PlaybackThread::isPictraImage(const std::string& path) const {
  return toUnixPath(path) == kPictraFileName || pictraShown();
}

bool PlaybackThread::isNacreEncoded(const std::string& path) const {
  const std::shared_ptr<const Clips::ClipInfo> info = openedClipInfo(path);
  if (!info) return false;
  const auto gamma = info->keys.find(Clips::kColorGammaKey);
  return gamma != info->keys.end() && gamma->second == "NACRE";
}

void PlaybackThread::rememberOpenedClip(const std::string& path, std::shared_ptr<const Clips::ClipInfo> info) {
  std::lock_guard<std::mutex> lock(mOpenedMutex);
  mOpenedPath = path;
  mOpenedInfo = std::move(info);
}

std::shared_ptr<const Clips::ClipInfo> PlaybackThread::openedClipInfo(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mOpenedMutex);
  return mOpenedInfo && path == mOpenedPath ? mOpenedInfo : nullptr;
}

void PlaybackThread::getImageSizeText(const std::string&, std::string& width, std::string& height) const {
  width = std::to_string(mFrameWidth);
  height = std::to_string(mFrameHeight);
}

std::string PlaybackThread::relativeTimecode(int index) const {
  std::lock_guard<std::mutex> lock(mTimecodeMutex);
  return timecodeAt(mRelativeTimecodes, index);
}

std::string PlaybackThread::absoluteTimecode(int index) const {
  std::lock_guard<std::mutex> lock(mTimecodeMutex);
  return timecodeAt(mAbsoluteTimecodes, index);
}

void PlaybackThread::clearTimecodes() {
  std::lock_guard<std::mutex> lock(mTimecodeMutex);
  mRelativeTimecodes.clear();
  mAbsoluteTimecodes.clear();
}

void PlaybackThread::keepTimecodes(const Clips::ClipInfo& info) {
  std::lock_guard<std::mutex> lock(mTimecodeMutex);
  mRelativeTimecodes = info.relativeTimecodes;
  mAbsoluteTimecodes = info.absoluteTimecodes;
}

void PlaybackThread::forgetClipLook() {
  std::lock_guard<std::mutex> lock(mLookMutex);
  mLook = ClipLook();
  mPublishedPath.clear();
  mPublishedKeys.clear();
}

void PlaybackThread::setLookCdl(const double slope[3], const double offset[3], const double power[3],
                                double saturation) {
  std::lock_guard<std::mutex> lock(mLookMutex);
  std::copy(slope, slope + 3, mLook.slope);
  std::copy(offset, offset + 3, mLook.offset);
  std::copy(power, power + 3, mLook.power);
  mLook.saturation = saturation;
  mLook.hasCdl = true;
}

void PlaybackThread::setLookVideoParameters(double videoGamma, double blackGamma, double knee) {
  std::lock_guard<std::mutex> lock(mLookMutex);
  mLook.videoGamma = videoGamma;
  mLook.blackGamma = blackGamma;
  mLook.knee = knee;
  mLook.hasVideoParameters = true;
}

void PlaybackThread::setLookSaturations(double video, double red, double yellow, double green, double cyan, double blue,
                                        double magenta) {
  const double values[7] = {video, red, yellow, green, cyan, blue, magenta};
  std::lock_guard<std::mutex> lock(mLookMutex);
  std::copy(values, values + 7, mLook.saturations);
  mLook.hasSaturations = true;
}

void PlaybackThread::setLookLutName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mLookMutex);
  mLook.lutName = name;
  mLook.hasLutName = true;
}

void PlaybackThread::setLookTargetColorSpace(const std::string& text) {
  std::lock_guard<std::mutex> lock(mLookMutex);
  mLook.targetColorSpace = text;
}

void PlaybackThread::getLookCdl(double slope[3], double offset[3], double power[3], double& saturation) const {
  std::lock_guard<std::mutex> lock(mLookMutex);
  std::copy(mLook.slope, mLook.slope + 3, slope);
  std::copy(mLook.offset, mLook.offset + 3, offset);
  std::copy(mLook.power, mLook.power + 3, power);
  saturation = mLook.saturation;
}

void PlaybackThread::getLookVideoParameters(double& videoGamma, double& blackGamma, double& knee) const {
  std::lock_guard<std::mutex> lock(mLookMutex);
  videoGamma = mLook.videoGamma;
  blackGamma = mLook.blackGamma;
  knee = mLook.knee;
}

void PlaybackThread::getLookSaturations(double& video, double& red, double& yellow, double& green, double& cyan,
                                        double& blue, double& magenta) const {
  std::lock_guard<std::mutex> lock(mLookMutex);
  video = mLook.saturations[0];
  red = mLook.saturations[1];
  yellow = mLook.saturations[2];
  green = mLook.saturations[3];
  cyan = mLook.saturations[4];
  blue = mLook.saturations[5];
  magenta = mLook.saturations[6];
}

std::string PlaybackThread::getLookLutName() const {
  std::lock_guard<std::mutex> lock(mLookMutex);
  return mLook.lutName;
}

std::string PlaybackThread::getLookTargetColorSpace() const {
  std::lock_guard<std::mutex> lock(mLookMutex);
  return mLook.targetColorSpace;
}

// The key rows go out with the look values taken for this clip so far; the
// window's look, taken later, sends them again (publishClipLookRows).
void PlaybackThread::publishCameraKeys(const Clips::ClipInfo& info) {
  keepTimecodes(info);
  KeyMap keys = info.keys;
  keys["image_height"] = std::to_string(info.height);
  keys["image_width"] = std::to_string(info.width);
  keys["LensIris"] = "unknown";
  keys["LensFocalLength"] = "unknown";
  squeezeFound(info.squeeze.anamorphic, info.squeeze.factor);
  {
    // Posted under the lock, so that rows with the look taken meanwhile
    // (publishClipLookRows) never arrive before these.
    std::lock_guard<std::mutex> lock(mLookMutex);
    mPublishedPath = mClipPath;
    mPublishedKeys = keys;
    addClipLookRows(mLook, keys);
    postClipKeys(std::move(keys));
  }
  clipMetadataAvailable(true);
}

void PlaybackThread::publishClipLookRows(const std::string& path) {
  std::lock_guard<std::mutex> lock(mLookMutex);
  if (path.empty() || path != mPublishedPath) return;
  KeyMap keys = mPublishedKeys;
  addClipLookRows(mLook, keys);
  postClipKeys(std::move(keys));
}

}  // namespace LMR
