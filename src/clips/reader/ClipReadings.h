#pragma once
// The readings that opening a clip takes from the clip's camera keys and
// from the first camera header of an MXF clip. Every reading accepts any
// text or header bytes: a value that cannot be read counts as absent.
#include <cstdint>
#include <map>
#include <string>

namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

namespace Clips {

using ClipKeyMap = std::map<std::string, std::string>;

// The exposure index of a clip that gives none.
inline constexpr unsigned int kDefaultExposureIndex = 800;

// The project rate of a clip that gives none, in frames per 1000 seconds.
inline constexpr int kDefaultProjectRate = 24000;

// A camera header word with every bit set holds no value.
inline constexpr uint32_t kUnsetWord = 0xFFFFFFFFu;
// Where a camera header keeps the project rate (frames per 1000 seconds).
inline constexpr int kProjectRateOffset = 420;
// The camera keys more than one reader of a clip's keys looks up. Every
// camera movie records its model; other movies lack it.
inline constexpr const char* kCameraModelKey = "com.kova.camera.CameraModel";
inline constexpr const char* kColorGammaKey = "com.kova.camera.ColorGammaSxS";
inline constexpr const char* kExposureIndexKey = "com.kova.camera.ExposureIndexAsa";
inline constexpr const char* kWhiteBalanceKey = "com.kova.camera.WhiteBalanceKelvin";
inline constexpr const char* kLookNameKey = "com.kova.camera.look.name";

// Some cameras store a movie's pixel aspect ratio float least significant
// byte first, which big-endian reading turns into nonsense; the stored bytes
// ("…PixelAspectRatio_RAW") then give the ratio. A ratio that is not a
// number is kept as it is.
void checkPixelAspectRatio(ClipKeyMap& keys);

// The base-10 number at the start of text (blanks and a sign allowed before
// the digits); 0 when there are no digits; held to the int range.
int leadingInteger(const std::string& text);

// The exposure index a clip reports, 800 unless the text gives a positive one.
unsigned int exposureIndexFromText(const std::string& text);

// The rate "Auto" plays a clip at, from its project rate in frames per 1000
// seconds: a rate of 0 or one with every bit set is no rate, for which the
// common cinema rate of 24 frames per second stands in.
double autoRateOf(uint32_t projectRate);

struct ClipSqueeze {
  bool anamorphic = false;
  double factor = 1.0;
};

// The squeeze of a QuickTime clip with camera keys. Only the exact text "1"
// is square; early firmware of one camera model wrote 2 for square pixels.
// A ratio that is no positive finite number counts as square.
ClipSqueeze squeezeFromKeys(const ClipKeyMap& keys);

struct ClipEncoding {
  bool logEncoded = true;
  bool rec709 = false;
  // False when the values are not known: the user gets the log notice.
  bool known = true;
  unsigned int exposureIndex = kDefaultExposureIndex;
};

// The encoding of an MXF clip from its first camera header. A header that
// could not be read (all 0xFF, or never filled) leaves everything unknown:
// log encoded, exposure index 800.
ClipEncoding mxfEncodingFromHeader(const KovaRawMeta::KovaFileHeaderV3& header);

// The exposure index and white balance a camera header records, under the
// keys a QuickTime clip gives them ("com.kova.camera.ExposureIndexAsa",
// "com.kova.camera.WhiteBalanceKelvin"), as decimal texts; a field the
// camera left unset gives no key. Keys already in the map keep their values.
void addCameraHeaderKeys(const KovaRawMeta::KovaFileHeaderV3& header, ClipKeyMap& keys);

// The look values stored for the clip being opened; each group counts only
// once it was stored for this clip.
struct ClipLook {
  bool hasCdl = false;
  double slope[3] = {1.0, 1.0, 1.0};
  double offset[3] = {0.0, 0.0, 0.0};
  double power[3] = {1.0, 1.0, 1.0};
  double saturation = 1.0;
  bool hasVideoParameters = false;
  double videoGamma = 0.0;
  double blackGamma = 0.0;
  double knee = 0.0;
  bool hasSaturations = false;
  // Video, red, yellow, green, cyan, blue, magenta.
  double saturations[7] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  bool hasLutName = false;
  std::string lutName;
  std::string targetColorSpace;
};

// Adds the "tarvo*" rows of the stored look values ("%f") for the look keys
// the clip has: the CDL for its ASC CDL key, the video parameters and
// saturations for a video-parameter key, the LUT name for its user-LUT key,
// and the target colour space when one is stored. A group not stored for
// this clip adds no rows, so no other clip's values show.
void addClipLookRows(const ClipLook& look, ClipKeyMap& keys);

}  // namespace Clips
