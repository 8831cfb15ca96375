#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>

#include "app/PlaybackThread.h"
#include "app/Viewer.h"
#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"
#include "fileio/SequenceFileName.h"
#include "guicomponents/ParseSequenceName.h"

namespace LMR {

namespace {

using KeyMap = std::map<std::string, std::string>;

const char* const kColorGammaKey = "com.kova.camera.ColorGammaSxS";
const char* const kPictraFileName = "pictra.dpx";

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

KeyMap clipKeys(const std::string& path) {
  KeyMap keys;
  MetaDataExtractor extractor;
  extractor.getClipMetaData(path, keys);
  return keys;
}

}  // namespace

const char* const PlaybackThread::kNacreNotice =
    "Please make sure the image you've loaded is in Nacre color space. \n Using e.g. a Rec 709 image may lead to "
    "unwanted results. ";
const char* const PlaybackThread::kRec709Notice = "Image is in Rec 709. Look modifications are not allowed.";

// MXF and QuickTime clips need their readers, which this build does not have
// yet; they are refused like any other unknown extension. A DPX image keeps
// the default exposure index, so it reports none.
void PlaybackThread::openClip(const std::string& path, int frame) {
  mQueue.clear();
  const bool wasPlaying = mPlaying;
  postStopIfPlaying();
  if (lowerExtensionOf(path) != "dpx") throw ErrorValue("Unknown file format: %s", path.c_str());
  bool logEncoded = true;
  bool rec709 = false;
  checkDpxEncoding(path, logEncoded, rec709);
  encodingChecked(logEncoded, rec709);
  const std::string sequenceName = GuiComponents::parseSequenceName(path);
  post(std::make_unique<RenderFrameMessage>(frame, sequenceName, kDpxClip, getSequenceLength(sequenceName), 0, 0));
  if (wasPlaying) post(std::make_unique<Gui::Thread::Message>(kStartPlayback));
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
  return index >= 0 && static_cast<size_t>(index) < mRelativeTimecodes.size() ? mRelativeTimecodes[index]
                                                                               : "00:00:00";
}

std::string PlaybackThread::absoluteTimecode(int index) const {
  return index >= 0 && static_cast<size_t>(index) < mAbsoluteTimecodes.size() ? mAbsoluteTimecodes[index]
                                                                               : "00:00:00";
}

void PlaybackThread::setLookCdl(const double slope[3], const double offset[3], const double power[3],
                                double saturation) {
  std::copy(slope, slope + 3, mLookSlope);
  std::copy(offset, offset + 3, mLookOffset);
  std::copy(power, power + 3, mLookPower);
  mLookSaturation = saturation;
}

void PlaybackThread::setLookVideoParameters(double videoGamma, double blackGamma, double knee) {
  mLookVideoGamma = videoGamma;
  mLookBlackGamma = blackGamma;
  mLookKnee = knee;
}

void PlaybackThread::setLookSaturations(double video, double red, double yellow, double green, double cyan,
                                        double blue, double magenta) {
  const double values[7] = {video, red, yellow, green, cyan, blue, magenta};
  std::copy(values, values + 7, mLookSaturations);
}

void PlaybackThread::setLookLutName(const std::string& name) { mLookLutName = name; }

void PlaybackThread::setLookTargetColorSpace(const std::string& text) { mLookTargetColorSpace = text; }

void PlaybackThread::getLookCdl(double slope[3], double offset[3], double power[3], double& saturation) const {
  std::copy(mLookSlope, mLookSlope + 3, slope);
  std::copy(mLookOffset, mLookOffset + 3, offset);
  std::copy(mLookPower, mLookPower + 3, power);
  saturation = mLookSaturation;
}

void PlaybackThread::getLookVideoParameters(double& videoGamma, double& blackGamma, double& knee) const {
  videoGamma = mLookVideoGamma;
  blackGamma = mLookBlackGamma;
  knee = mLookKnee;
}

void PlaybackThread::getLookSaturations(double& video, double& red, double& yellow, double& green, double& cyan,
                                        double& blue, double& magenta) const {
  video = mLookSaturations[0];
  red = mLookSaturations[1];
  yellow = mLookSaturations[2];
  green = mLookSaturations[3];
  cyan = mLookSaturations[4];
  blue = mLookSaturations[5];
  magenta = mLookSaturations[6];
}

}  // namespace LMR
