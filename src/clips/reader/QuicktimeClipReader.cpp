#include "clips/reader/QuicktimeClipReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <optional>
#include <span>

#include "base/ErrorValue.h"
#include "base/StringFunctions.h"
#include "clips/containers/QuicktimeFrameReader.h"
#include "clips/qtmeta/ProjectRate.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "clips/reader/DecodedFrameSize.h"
#include "clips/reader/ProResOfferedRows.h"
#include "prores/ProResDecoder.h"

namespace Clips {

namespace {

const char* const kProjectFpsKey = "com.kova.camera.ProjectFps";
constexpr int kMetadataVersion = 3;
constexpr uint32_t kMovieFrameFormat = proResFourCC("b64a");
// Atoms a movie file may begin with.
const char* const kFirstAtoms[] = {"ftyp", "moov", "mdat", "wide", "free", "skip", "pnot"};

// A movie whose metadata cannot be read plays without camera keys.
void dropCameraKeys(ClipInfo& info) {
  info.keys.clear();
  info.hasCameraKeys = false;
}

}  // namespace

void QuicktimeClipReader::MovieCloser::operator()(quicktime::Reader* movie) const { quicktime::Close(movie); }

QuicktimeClipReader::QuicktimeClipReader() = default;

QuicktimeClipReader::~QuicktimeClipReader() = default;

bool QuicktimeClipReader::validSignature(const unsigned char* bytes, size_t size) const {
  return size >= 8 && std::any_of(std::begin(kFirstAtoms), std::end(kFirstAtoms),
                                  [bytes](const char* type) { return std::memcmp(bytes + 4, type, 4) == 0; });
}

void QuicktimeClipReader::open(const std::string& path) {
  beginOpen(path);
  mMovie.reset();
  try {
    mMovie.reset(quicktime::Open(path.c_str()));
    mInfo.width = quicktime::GetWidth(mMovie.get());
    mInfo.height = quicktime::GetHeight(mMovie.get());
    mInfo.frameCount = int(std::min<uint32_t>(quicktime::GetFrameCount(mMovie.get()), INT_MAX));
    const auto [numerator, denominator] = quicktime::GetFrameRate(mMovie.get());
    mInfo.frameRate = denominator > 0 ? double(numerator) / denominator : 0.0;
  } catch (const quicktime::Error& error) {
    throw ErrorValue(0, "%s", error.what());
  }
  readCameraKeys();
  readEncoding();
}

void QuicktimeClipReader::readCameraKeys() {
  try {
    QuicktimeUtil& reader = quicktime::GetMetadataReader(mMovie.get());
    reader.setMetadataVersion(kMetadataVersion);
    reader.setUseDynamicMetadata(true);
    reader.setExtendedMetadata(false);
    reader.readStaticKeys(false);
    mInfo.keys = reader.getKeyMap();
    checkPixelAspectRatio(mInfo.keys);
    mInfo.hasCameraKeys = mInfo.keys.count(kCameraModelKey) != 0;
    // Movies of other tools have time codes too: their timecode track's.
    reader.computeTimecodes(std::max<int64_t>(reader.getFrameCount(), 0));
    mInfo.relativeTimecodes = reader.getRelativeTimecodes();
    mInfo.absoluteTimecodes = reader.getTimecodes();
  } catch (const ErrorValue&) {
    dropCameraKeys(mInfo);
  } catch (const std::exception&) {
    dropCameraKeys(mInfo);
  }
}

// A movie that does not say how it was encoded is taken as log-encoded, and
// the user is told so.
void QuicktimeClipReader::readEncoding() {
  const ClipKeyMap& keys = mInfo.keys;
  const auto gamma = keys.find(kColorGammaKey);
  mInfo.encoding.known = gamma != keys.end();
  if (mInfo.encoding.known) mInfo.encoding.logEncoded = gamma->second == "NACRE";
  if (const auto found = keys.find(kExposureIndexKey); found != keys.end())
    mInfo.encoding.exposureIndex = exposureIndexFromText(found->second);
  readAutoRate();
  if (mInfo.hasCameraKeys) mInfo.squeeze = squeezeFromKeys(keys);
}

// A project rate in any of its recorded forms sets "Auto"; one that cannot
// be read gives way to the movie's own rate, and the user is told.
void QuicktimeClipReader::readAutoRate() {
  const auto found = mInfo.keys.find(kProjectFpsKey);
  if (found == mInfo.keys.end()) {
    mInfo.autoRate = autoRateOf(kDefaultProjectRate);
    return;
  }
  if (const std::optional<uint32_t> projectRate = readProjectRate(found->second)) {
    mInfo.autoRate = autoRateOf(*projectRate);
    return;
  }
  mInfo.autoRate = mInfo.frameRate > 0.0 ? mInfo.frameRate : autoRateOf(kDefaultProjectRate);
  mInfo.notice = formatString(
      "The clip's project frame rate cannot be read: \"Auto\" plays it at %g frames per second.", mInfo.autoRate);
}

// The frame decodes at its own header's size, checked against the movie's
// before anything is allocated for it.
void QuicktimeClipReader::readFrame(int index, ClipImage& image) {
  checkIndex(index);
  if (!mMovie) throw ErrorValue("No movie is open");
  const auto checked = [index](int32_t status) {
    if (status < 0)
      throw ErrorValue(0, "Error decoding ProRes frame %u: %s", unsigned(index), proResStatusText(status));
  };
  try {
    const std::span<const uint8_t> compressed = quicktime::ReadFrame(mMovie.get(), uint32_t(index));
    const FrameSize stored{quicktime::GetWidth(mMovie.get()), quicktime::GetHeight(mMovie.get())};
    const auto [width, height] = proResFrameSize(mPath, index, stored, compressed.data(), compressed.size());
    const uint64_t rowBytes =
        width <= kMaxFrameSide ? uint64_t(proResBytesPerRow(int32_t(width), kMovieFrameFormat, 0)) : 0;
    const uint64_t size = decodedFrameBytes(width, height, rowBytes);
    if (decodeIntoOfferedRows(image, width, height, [&](const ProResPixelBuffer& rows) {
          checked(quicktime::DecodeFrameInto(mMovie.get(), uint32_t(index), rows));
        }))
      return;
    // The decoder writes whole macroblocks: rows of a width no multiple of
    // 16 have room for the padding.
    growFrameBytes(image.bytes, size, mPath, index);
    checked(quicktime::DecodeFrameInto(
        mMovie.get(), uint32_t(index),
        {image.bytes.data(), int32_t(rowBytes), kMovieFrameFormat, int32_t(width), int32_t(height)}));
    image.layout = ClipImage::Layout::kB64a;
    image.width = width;
    image.height = height;
    image.rowBytes = size_t(rowBytes);
  } catch (const quicktime::Error& error) {
    throw ErrorValue(0, "%s", error.what());
  }
}

QuicktimeUtil& QuicktimeClipReader::metadataReader() {
  if (!mMovie) throw ErrorValue("No movie is open");
  return quicktime::GetMetadataReader(mMovie.get());
}

// The movie's frames carry no camera header of their own.
ClipFrameMetadata QuicktimeClipReader::frameMetadata(int index) {
  checkIndex(index);
  ClipFrameMetadata frame;
  frame.autoRate = mInfo.autoRate;
  return frame;
}

}  // namespace Clips
