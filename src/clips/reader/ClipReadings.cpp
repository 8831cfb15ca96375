/*
 * Turns the texts and header words a clip records into the squeeze, encoding, exposure index and
 * playback rate, and writes derived rows back into the key map. The functions share no state
 * beyond the map or header passed in, and unreadable values fall back to defaults. Order matters
 * in two places: checkPixelAspectRatio corrects the ratio text that squeezeFromKeys reads, so it
 * has to run first, and addClipLookRows adds rows only for look keys already in the map.
 */
#include "clips/reader/ClipReadings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

#include "base/ByteOrder.h"
#include "metadata/ImageContentInformation.h"
#include "metadata/KovaFileHeaderV3.h"

namespace Clips {

namespace {

constexpr double kFallbackRate = 24.0;
constexpr int kTargetColorSpaceOffset = 188;

const char* const kPixelAspectRatioKey = "com.kova.camera.PixelAspectRatio";
const char* const kSupVersionKey = "com.kova.camera.SupVersion";
// The camera whose firmware up to this version wrote a ratio of 2 for
// square pixels.
const char* const kEarlySqueezeModel = "KOVA VESTA Tiko";
constexpr int kLastEarlySqueezeVersion = 50002;

const std::string* findKey(const ClipKeyMap& keys, const char* key) {
  const auto found = keys.find(key);
  return found == keys.end() ? nullptr : &found->second;
}

// The decimal number at the start of text, read the same in every locale;
// 0 when there is none.
double leadingDecimal(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin != end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  // std::from_chars accepts a minus sign but no plus, so a plus is skipped by hand.
  if (begin != end && *begin == '+') ++begin;
  double value = 0.0;
  const auto result = std::from_chars(begin, end, value);
  // A number too large or too small for a double also gives 0; text after the number is ignored,
  // so "1.5x" gives 1.5.
  return result.ec == std::errc() ? value : 0.0;
}

const char* const kAscCdlKey = "com.apple.proapps.color.asc-cdl";
const char* const kVideoParameterKeys[] = {"com.kova.camera.look.video_param",
                                           "com.kova.camera.look.video_param_with_target_colorspace",
                                           "com.kova.camera.look.video_param_v2"};
const char* const kUserLutKey = "com.kova.camera.look.user_lut";
// setRows pairs names and values by position, so the order here must stay that of the cdl array in
// addClipLookRows: slopes, offsets, powers, saturation.
const char* const kCdlRows[] = {"tarvoRedLogSlope",  "tarvoGreenLogSlope_1", "tarvoBlueLogSlope",
                                "tarvoRedLogOffset", "tarvoGreenLogOffset",  "tarvoBlueLogOffset",
                                "tarvoRedLogPower",  "tarvoGreenLogPower",   "tarvoBlueLogPower",
                                "tarvoCDLSaturation"};
const char* const kVideoRows[] = {"tarvoVideoGamma", "tarvoBlackGamma", "tarvoKnee"};
const char* const kSaturationRows[] = {"tarvoVideoSaturation", "tarvoRedSaturation", "tarvoYelSaturation",
                                       "tarvoGrnSaturation",   "tarvoCynSaturation", "tarvoBluSaturation",
                                       "tarvoMagSaturation"};

std::string sixDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%f", value);
  return text;
}

// Both arrays must hold at least count entries; a row already in the map is overwritten.
void setRows(ClipKeyMap& keys, const char* const names[], const double values[], int count) {
  for (int i = 0; i < count; ++i) keys[names[i]] = sixDecimals(values[i]);
}

bool allBytesAre(const KovaRawMeta::KovaFileHeaderV3& header, uint8_t value) {
  return std::all_of(header.bytes, header.bytes + KovaRawMeta::KovaFileHeaderV3::kSize,
                     [value](uint8_t byte) { return byte == value; });
}

const char* const kPixelAspectRatioRawKey = "com.kova.camera.PixelAspectRatio_RAW";

}  // namespace

void checkPixelAspectRatio(ClipKeyMap& keys) {
  const auto ratio = keys.find(kPixelAspectRatioKey);
  if (ratio == keys.end()) return;
  const float value = static_cast<float>(std::strtod(ratio->second.c_str(), nullptr));
  // A ratio from 1 to 255 is kept, and so is NaN, for which both comparisons are false. Text that
  // starts with no number reads as 0 and goes on to the stored bytes.
  if (!(value < 1.0f || value > 255.0f)) return;
  const auto raw = keys.find(kPixelAspectRatioRawKey);
  // Fewer than four stored bytes are no ratio at all.
  if (raw == keys.end() || raw->second.size() < 4) {
    ratio->second = "1";
    return;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw->second.data());
  // A ratio of 2 stored as 00 00 00 40 reads big-endian as a tiny number far below 1, which leads
  // here; read little-endian the same bytes give 2 again.
  const float stored = Kova::loadLittleFloat(bytes);
  // The stream writes 1.0 as "1", without trailing zeros, which is the exact text squeezeFromKeys
  // takes as square.
  std::ostringstream text;
  text << stored;
  ratio->second = text.str();
}

int leadingInteger(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long long value = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    // Holding the value at INT_MAX + 1 keeps any number of digits from overflowing, yet leaves
    // room for INT_MIN: "99999999999" stops at 2147483648 and is clamped to 2147483647, with a
    // minus sign it becomes -2147483648.
    value = std::min<long long>(value * 10 + (text[at] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

unsigned int exposureIndexFromText(const std::string& text) {
  const int value = leadingInteger(text);
  return value > 0 ? static_cast<unsigned int>(value) : kDefaultExposureIndex;
}

double autoRateOf(uint32_t projectRate) {
  // A project rate of 23976 gives 23.976 frames per second.
  return projectRate == 0 || projectRate == kUnsetWord ? kFallbackRate : projectRate / 1000.0;
}

ClipSqueeze squeezeFromKeys(const ClipKeyMap& keys) {
  ClipSqueeze squeeze;
  const std::string* ratio = findKey(keys, kPixelAspectRatioKey);
  if (!ratio) return squeeze;
  const double factor = leadingDecimal(*ratio);
  // The finite test is needed because std::from_chars also reads "inf" and "nan" as numbers.
  if (!std::isfinite(factor) || factor <= 0.0) return squeeze;
  squeeze.factor = factor;
  // The text decides here, not the number: "1.0" has the factor 1 but still counts as anamorphic.
  squeeze.anamorphic = *ratio != "1";
  const std::string* model = findKey(keys, kCameraModelKey);
  const std::string* version = findKey(keys, kSupVersionKey);
  if (model && *model == kEarlySqueezeModel && version) {
    std::string digits = *version;
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    // With its dots removed "5.00.02" reads as 50002 and still counts as early, while "5.00.03"
    // does not. Other factors than 2 are left alone even for early versions.
    if (leadingInteger(digits) <= kLastEarlySqueezeVersion && squeeze.factor == 2.0) squeeze.factor = 1.0;
  }
  return squeeze;
}

void addCameraHeaderKeys(const KovaRawMeta::KovaFileHeaderV3& header, ClipKeyMap& keys) {
  const std::pair<const char*, int> fields[] = {
      {"com.kova.camera.ExposureIndexAsa", KovaRawMeta::HeaderField::kExposureIndex},
      {"com.kova.camera.WhiteBalanceKelvin", KovaRawMeta::HeaderField::kWhiteBalance}};
  for (const auto& [key, offset] : fields) {
    const uint32_t value = header.u32(offset);
    if (value != 0xFFFFFFFFu) keys.emplace(key, std::to_string(value));
  }
}

ClipEncoding mxfEncodingFromHeader(const KovaRawMeta::KovaFileHeaderV3& header) {
  ClipEncoding encoding;
  // The whole header is tested before its fields because an all-zero one has colour space 0, which
  // is not kUnsetWord and would otherwise pass as known.
  if (allBytesAre(header, 0xFF) || allBytesAre(header, 0x00)) {
    encoding.known = false;
    return encoding;
  }
  const uint32_t exposureIndex = header.u32(KovaRawMeta::HeaderField::kExposureIndex);
  // Taken before the colour space is looked at, so a header with an unset colour space still gives
  // its exposure index.
  if (exposureIndex != 0 && exposureIndex != kUnsetWord) encoding.exposureIndex = exposureIndex;
  const uint32_t colorSpace = header.u32(kTargetColorSpaceOffset);
  if (colorSpace == kUnsetWord) {
    encoding.known = false;
    return encoding;
  }
  encoding.rec709 = KovaRawMeta::isRec709TargetColorSpace(colorSpace);
  encoding.logEncoded = KovaRawMeta::isLogTargetColorSpace(colorSpace);
  return encoding;
}

void addClipLookRows(const ClipLook& look, ClipKeyMap& keys) {
  if (keys.count(kAscCdlKey) && look.hasCdl) {
    const double cdl[10] = {look.slope[0],  look.slope[1], look.slope[2], look.offset[0], look.offset[1],
                            look.offset[2], look.power[0], look.power[1], look.power[2],  look.saturation};
    setRows(keys, kCdlRows, cdl, 10);
  }
  // One of the three keys is enough, and it admits both the video parameters and the saturations.
  const bool hasVideoKey = std::any_of(std::begin(kVideoParameterKeys), std::end(kVideoParameterKeys),
                                       [&keys](const char* key) { return keys.count(key) != 0; });
  if (hasVideoKey && look.hasVideoParameters) {
    const double video[3] = {look.videoGamma, look.blackGamma, look.knee};
    setRows(keys, kVideoRows, video, 3);
  }
  if (hasVideoKey && look.hasSaturations) setRows(keys, kSaturationRows, look.saturations, 7);
  if (keys.count(kUserLutKey) && look.hasLutName) keys["tarvoLutName"] = look.lutName;
  // Unlike the other groups, this row depends on no look key.
  if (!look.targetColorSpace.empty()) keys["targetColorSpace"] = look.targetColorSpace;
}

}  // namespace Clips
