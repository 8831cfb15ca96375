// QuickTime clips in the playback thread: the check of openClip on the
// caller's thread, and the worker's opening, key rows, timecodes, squeeze
// and frames.
#include <algorithm>
#include <cstdio>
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
const char* const kAscCdlKey = "com.apple.proapps.color.asc-cdl";
const char* const kVideoParameterKeys[] = {"com.kova.camera.look.video_param",
                                           "com.kova.camera.look.video_param_with_target_colorspace",
                                           "com.kova.camera.look.video_param_v2"};
const char* const kUserLutKey = "com.kova.camera.look.user_lut";
constexpr int kMetadataVersion = 3;

std::string sixDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%f", value);
  return text;
}

void setRows(ClipKeyMap& keys, const char* const names[], const double values[], int count) {
  for (int i = 0; i < count; ++i) keys[names[i]] = sixDecimals(values[i]);
}

}  // namespace

void PlaybackThread::MovieCloser::operator()(quicktime::Reader* movie) const { quicktime::Close(movie); }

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
  if (const auto found = keys.find(kProjectFpsKey); found != keys.end()) mProjectRate = leadingInteger(found->second);
  quicktimeClipOpened(path);
  return exposureIndex;
}

void PlaybackThread::openQuicktimeForRendering() {
  mMovie.reset();
  try {
    mMovie.reset(quicktime::Open(mClipPath.c_str()));
    KeyMap keys = clipKeys(mClipPath);
    const int width = static_cast<int>(quicktime::GetWidth(mMovie.get()));
    const int height = static_cast<int>(quicktime::GetHeight(mMovie.get()));
    mFrameWidth = width;
    mFrameHeight = height;
    if (!keys.empty() && keys.count(kCameraModelKey)) {
      publishQuicktimeMetadata(std::move(keys), width, height);
    } else {
      clipMetadataAvailable(false);
    }
    mFrameCount = static_cast<int>(std::min<uint32_t>(quicktime::GetFrameCount(mMovie.get()), INT32_MAX));
  } catch (const quicktime::Error& error) {
    throwAsErrorValue(error);
  }
}

void PlaybackThread::publishQuicktimeMetadata(KeyMap keys, int width, int height) {
  readQuicktimeTimecodes();
  keys["image_height"] = std::to_string(height);
  keys["image_width"] = std::to_string(width);
  keys["LensIris"] = "unknown";
  keys["LensFocalLength"] = "unknown";
  const ClipSqueeze squeeze = squeezeFromKeys(keys);
  squeezeFound(squeeze.anamorphic, squeeze.factor);
  addClipLookRows(keys);
  postClipKeys(std::move(keys));
  clipMetadataAvailable(true);
}

void PlaybackThread::readQuicktimeTimecodes() {
  MetaDataExtractor extractor;
  QuicktimeUtil reader(mClipPath, &extractor);
  const int64_t frames = std::max<int64_t>(reader.getFrameCount(), 0);
  reader.setMetadataVersion(kMetadataVersion);
  reader.setUseDynamicMetadata(true);
  reader.setExtendedMetadata(false);
  reader.readStaticKeys(false);
  reader.computeTimecodes(frames);
  std::lock_guard<std::mutex> lock(mTimecodeMutex);
  mRelativeTimecodes = reader.getRelativeTimecodes();
  mAbsoluteTimecodes = reader.getTimecodes();
}

// Only the values stored for this clip become rows: a look group the main
// window did not store leaves its rows out rather than show another clip's.
void PlaybackThread::addClipLookRows(KeyMap& keys) const {
  static const char* const kCdlRows[] = {"tarvoRedLogSlope",  "tarvoGreenLogSlope_1", "tarvoBlueLogSlope",
                                         "tarvoRedLogOffset", "tarvoGreenLogOffset",  "tarvoBlueLogOffset",
                                         "tarvoRedLogPower",  "tarvoGreenLogPower",   "tarvoBlueLogPower",
                                         "tarvoCDLSaturation"};
  static const char* const kVideoRows[] = {"tarvoVideoGamma", "tarvoBlackGamma", "tarvoKnee"};
  static const char* const kSaturationRows[] = {"tarvoVideoSaturation", "tarvoRedSaturation", "tarvoYelSaturation",
                                                "tarvoGrnSaturation",   "tarvoCynSaturation", "tarvoBluSaturation",
                                                "tarvoMagSaturation"};
  std::lock_guard<std::mutex> lock(mLookMutex);
  if (keys.count(kAscCdlKey) && mLook.hasCdl) {
    const double cdl[10] = {mLook.slope[0],  mLook.slope[1],  mLook.slope[2], mLook.offset[0], mLook.offset[1],
                            mLook.offset[2], mLook.power[0],  mLook.power[1], mLook.power[2],  mLook.saturation};
    setRows(keys, kCdlRows, cdl, 10);
  }
  const bool hasVideoKey = std::any_of(std::begin(kVideoParameterKeys), std::end(kVideoParameterKeys),
                                       [&keys](const char* key) { return keys.count(key) != 0; });
  if (hasVideoKey && mLook.hasVideoParameters) {
    const double video[3] = {mLook.videoGamma, mLook.blackGamma, mLook.knee};
    setRows(keys, kVideoRows, video, 3);
  }
  if (hasVideoKey && mLook.hasSaturations) setRows(keys, kSaturationRows, mLook.saturations, 7);
  if (keys.count(kUserLutKey) && mLook.hasLutName) keys["tarvoLutName"] = mLook.lutName;
  if (!mLook.targetColorSpace.empty()) keys["targetColorSpace"] = mLook.targetColorSpace;
}

double PlaybackThread::renderQuicktimeFrame(Renderers& renderers, GuiComponents::TextureImage& image) {
  if (!mMovie) throw ErrorValue("No movie open for %s", mClipPath.c_str());
  renderers.quicktime.renderFrame(mMovie.get(), static_cast<uint32_t>(mCurrentFrame), image);
  return autoRateOf(static_cast<uint32_t>(std::max(0, mProjectRate.load())));
}

}  // namespace LMR
