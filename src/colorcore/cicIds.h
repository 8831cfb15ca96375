#pragma once

// The numbers by which the image cores, the look file and their users name
// look parameters, processing nodes and target colour spaces. The numbers are
// stored in look files and clip metadata: they never change. Beside them, the
// names of the video effects, which the look table gives its rows and the
// video maths applies.

namespace CameraImageCore {

// Look parameters, grouped by thousands: 1xxx exposure, 2xxx white balance,
// 3xxx CDL on the log signal, 4xxx tone map, 5xxx video look, 6xxx
// normalisation, 7xxx scaler.
namespace ParameterId {

constexpr int kExposureIndex = 1001;

constexpr int kColorTemperature = 2001;
// The temperature found from the gains; 0 outside the calibration.
constexpr int kFoundColorTemperature = 2002;
constexpr int kTint = 2003;
constexpr int kGainRed = 2004;
constexpr int kGainBlue = 2005;

constexpr int kCdlOffsetRed = 3001;
constexpr int kCdlOffsetGreen = 3002;
constexpr int kCdlOffsetBlue = 3003;
constexpr int kCdlSlopeRed = 3011;
constexpr int kCdlSlopeGreen = 3012;
constexpr int kCdlSlopeBlue = 3013;
constexpr int kCdlPowerRed = 3021;
constexpr int kCdlPowerGreen = 3022;
constexpr int kCdlPowerBlue = 3023;
constexpr int kCdlSaturation = 3040;

constexpr int kBlackGamma = 4001;
constexpr int kKnee = 4002;

// The older core's video curves, per branch: slope, offset, power and pedestal
// (the curve's black level) of red, green and blue (its printer lights are the
// CDL offsets 3001 to 3003).
constexpr int kVideoCurveSlopeRed = 5001;
constexpr int kVideoCurveSlopeGreen = 5002;
constexpr int kVideoCurveSlopeBlue = 5003;
constexpr int kVideoCurveOffsetRed = 5011;
constexpr int kVideoCurveOffsetGreen = 5012;
constexpr int kVideoCurveOffsetBlue = 5013;
constexpr int kVideoCurvePowerRed = 5021;
constexpr int kVideoCurvePowerGreen = 5022;
constexpr int kVideoCurvePowerBlue = 5023;
constexpr int kVideoCurvePedestalRed = 5031;
constexpr int kVideoCurvePedestalGreen = 5032;
constexpr int kVideoCurvePedestalBlue = 5033;
constexpr int kVideoSaturation = 5040;
constexpr int kVideoGamma = 5051;
// Saturation by hue: red, yellow, green, cyan, blue, magenta.
constexpr int kSaturationRed = 5061;
constexpr int kSaturationYellow = 5062;
constexpr int kSaturationGreen = 5063;
constexpr int kSaturationCyan = 5064;
constexpr int kSaturationBlue = 5065;
constexpr int kSaturationMagenta = 5066;
constexpr int kVideoSlopeRed = 5067;
constexpr int kVideoSlopeGreen = 5068;
constexpr int kVideoSlopeBlue = 5069;
constexpr int kVideoGammaRed = 5070;
constexpr int kVideoGammaGreen = 5071;
constexpr int kVideoGammaBlue = 5072;
constexpr int kVideoPedestalRed = 5073;
constexpr int kVideoPedestalGreen = 5074;
constexpr int kVideoPedestalBlue = 5075;

constexpr int kNormalisationGain = 6001;
constexpr int kNormalisationOffset = 6002;

constexpr int kScalerSharpness = 7002;
constexpr int kScalerFrequency = 7003;
constexpr int kScalerInputSize = 7004;
constexpr int kScalerOutputSize = 7005;

}  // namespace ParameterId

// Processing nodes of the second-generation cores, and the 3D-LUT nodes that
// only hand out a 3D function.
namespace NodeId {

constexpr int kWhiteBalanceGains = 2;
constexpr int kCameraMatrix = 3;
constexpr int kLogEncoding = 5;
constexpr int kScaler = 6;
constexpr int kCdlPreLuts = 8;
constexpr int kCdlSaturation = 9;
constexpr int kLookLut = 10;
constexpr int kNormalisation = 11;
// The look as seen in Rec. 709.
constexpr int kLookLutRec709 = 12;
// CDL, saturation and look, as seen in Rec. 709.
constexpr int kFullLookLutRec709 = 13;
// CDL, saturation and look in the target colour space.
constexpr int kFullLookLut = 14;
constexpr int kUserLut = 15;

}  // namespace NodeId

// Entries of the registry of target colour spaces.
namespace ColorSpaceIndex {

constexpr int kRec1886 = 0;
constexpr int kRec2020Gamma24 = 1;
constexpr int kDciP3Gamma26 = 2;
constexpr int kP3D65Gamma26 = 3;
constexpr int kP3D60Gamma26 = 4;
constexpr int kRec2100Pq = 5;
constexpr int kRec2100Hlg = 6;
constexpr int kAcesProxy = 7;

}  // namespace ColorSpaceIndex

// What the video look does with a parameter's value, by the look table's row:
// a per-channel effect acts on the row's channel, the hue saturation on the
// row's knot of the hue curve. Each effect is one function of the video
// adjustments, whose switch the compiler checks for every effect named here;
// the effects are never stored.
enum class VideoEffect {
  kToneMap,  // black gamma and knee, applied together
  kSaturation,
  kGamma,
  kHueSaturation,
  kChannelSlope,
  kChannelGamma,
  kChannelPedestal,
};

}  // namespace CameraImageCore
