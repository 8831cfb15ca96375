#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>

#include "app/ClipReadings.h"
#include "app/PlaybackThread.h"
#include "app/Viewer.h"
#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"
#include "fileio/SequenceFileName.h"
#include "guicomponents/ParseSequenceName.h"

namespace LMR {

namespace {

const char* const kColorGammaKey = "com.kova.camera.ColorGammaSxS";
const char* const kPictraFileName = "pictra.dpx";
constexpr int kDefaultProjectRate = 24000;

// The text after the last '/' or '\'.
std::string fileNameOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string lowerExtensionOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::string timecodeAt(const std::vector<std::string>& list, int index) {
  return index >= 0 && static_cast<size_t>(index) < list.size() ? list[index] : "00:00:00";
}

}  // namespace

PlaybackThread::KeyMap PlaybackThread::clipKeys(const std::string& path) {
  KeyMap keys;
  MetaDataExtractor extractor;
  extractor.getClipMetaData(path, keys);
  return keys;
}

const char* const PlaybackThread::kNacreNotice =
    "Please make sure the image you've loaded is in Nacre color space. \n Using e.g. a Rec 709 image may lead to "
    "unwanted results. ";
const char* const PlaybackThread::kRec709Notice = "Image is in Rec 709. Look modifications are not allowed.";

void PlaybackThread::openClip(const std::string& path, int frame) {
  mQueue.clear();
  const bool wasPlaying = mPlaying;
  postStopIfPlaying();
  const std::string extension = lowerExtensionOf(path);
  const int kind = extension == "mov"   ? kQuicktimeClip
                   : extension == "mxf" ? kMxfClip
                   : extension == "dpx" ? kDpxClip
                                        : -1;
  if (kind < 0) throw ErrorValue("Unknown file format: %s", path.c_str());
  mProjectRate = kDefaultProjectRate;
  forgetClipLook();
  bool logEncoded = true;
  bool rec709 = false;
  unsigned int exposureIndex = kDefaultExposureIndex;
  try {
    if (kind == kQuicktimeClip) {
      exposureIndex = checkQuicktimeClip(path, logEncoded);
    } else if (kind == kMxfClip) {
      exposureIndex = checkMxfClip(path, logEncoded, rec709);
    } else {
      checkDpxEncoding(path, logEncoded, rec709);
    }
  } catch (const std::exception& error) {
    throwAsErrorValue(error);
  }
  encodingChecked(logEncoded, rec709);
  if (exposureIndex != kDefaultExposureIndex) exposureIndexFound(exposureIndex);
  if (kind == kDpxClip) {
    const std::string sequenceName = GuiComponents::parseSequenceName(path);
    post(std::make_unique<RenderFrameMessage>(frame, sequenceName, kDpxClip, getSequenceLength(sequenceName), 0, 0));
  } else {
    post(std::make_unique<RenderFrameMessage>(frame, path, kind, 0, 0, 0));
  }
  if (wasPlaying) post(std::make_unique<Gui::Thread::Message>(kStartPlayback));
}

void PlaybackThread::throwAsErrorValue(const std::exception& error) {
  ErrorValue value;
  value.assign(0, error.what());
  throw value;
}

void PlaybackThread::checkDpxEncoding(const std::string& path, bool& logEncoded, bool& rec709) {
  const KeyMap keys = clipKeys(path);
  const bool isPictra = fileNameOf(path) == kPictraFileName;
  dpxImageOpened(path);
  const auto gamma = keys.find(kColorGammaKey);
  logEncoded = true;
  rec709 = false;
  bool notice = false;
  if (gamma == keys.end()) {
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

bool PlaybackThread::pictraShown() const { return mViewer && mViewer->isPictraShown(); }

bool PlaybackThread::isPictraImage(const std::string& path) const {
  return fileNameOf(path) == kPictraFileName || pictraShown();
}

bool PlaybackThread::isNacreEncoded(const std::string& path) const {
  const KeyMap keys = clipKeys(path);
  const auto gamma = keys.find(kColorGammaKey);
  return gamma != keys.end() && gamma->second == "NACRE";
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

void PlaybackThread::setLookSaturations(double video, double red, double yellow, double green, double cyan,
                                        double blue, double magenta) {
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

}  // namespace LMR
