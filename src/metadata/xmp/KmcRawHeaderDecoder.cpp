/*
 * Reads a raw file header at fixed byte offsets and writes what it finds into the metadata
 * container. The steps run in a fixed order, and some later ones read container fields that
 * earlier ones filled, such as the model and the product numbers. A header field that is unset
 * mostly leaves its container field untouched. Problems come in two kinds: a fatal one ends
 * decoding at once and is returned, a lesser one is kept while decoding goes on and is returned at
 * the end. After a fatal one the container keeps what was written before it.
 */
#include "metadata/xmp/KmcRawHeaderDecoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>

#include "base/FloatToInt.h"
#include "colorcore/whitebalance/cicCCTDataSetCatalogue.h"
#include "colorcore/whitebalance/cicColorCalc.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/xmp/KmcEnumTable.h"
#include "metadata/xmp/KmcHeaderValues.h"
#include "metadata/xmp/KmcTextForms.h"
#include "metadata/xmp/KovaMetadataContainer.h"

namespace Kmc {

namespace {

using KovaRawMeta::KovaFileHeaderV3;

// A message that quotes a header value: the text, the value and "'".
std::string quoted(const char* text, int64_t value) { return text + std::to_string(value) + "'"; }

// The sizes are compared first because std::equal reads b as far as a is long. The casts are
// needed since tolower is undefined for negative characters.
bool sameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// For a text of blanks, first ends up at the end and last at the beginning, so the comparison
// yields an empty string instead of a reversed range.
std::string trimmed(const std::string& text) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  const auto first = std::find_if_not(text.begin(), text.end(), space);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
  return first < last ? std::string(first, last) : std::string();
}

// Joins the tokens from index from on with single blanks; an index past the last token gives an
// empty text.
std::string joined(const std::vector<std::string>& tokens, size_t from) {
  std::string text;
  for (size_t i = from; i < tokens.size(); ++i) text += (i > from ? " " : "") + tokens[i];
  return text;
}

// The four bytes of a word as characters, the most significant first, up to
// a zero byte.
std::string wordCharacters(uint32_t word) {
  // 0x4B313233 gives K123, and 0x41420000 gives AB because the third byte is zero.
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>(word >> shift);
    if (c == '\0') break;
    text += c;
  }
  return text;
}

// The model of cameras that do not store it, by camera type and serial number.
std::string derivedModel(uint32_t cameraType, uint32_t serial) {
  // The serial number counts for camera type 2 alone. The ranges do not overlap, so their order is
  // free, but there are gaps between them: 2000 or 6500 gives an empty text, and so does an unset
  // serial number.
  if (cameraType == 0 || cameraType == 1) return "T-41";
  if (cameraType != 2) return {};
  struct Range {
    uint32_t first;
    uint32_t last;
    const char* model;
  };
  static constexpr Range kRanges[] = {
      {1001, 1999, "Vesta Vorn 4:3"}, {2001, 3999, "Vesta XQ"},        {4001, 5999, "Vesta Vorn"},
      {6001, 6499, "Vesta Olvaro"},   {6501, 6899, "Vesta QJ"},        {6901, 6999, "Vesta QJ N"},
      {7001, 7999, "Vesta XQ"},       {8001, 8499, "Vesta N"},         {8501, 8899, "Vesta QJ Vorn"},
      {8901, 8999, "Vesta QJ Olvaro"}, {9001, 9499, "Vesta VQ"},       {9501, 9999, "Vesta VQ Vorn"}};
  for (const Range& range : kRanges)
    if (serial >= range.first && serial <= range.last) return range.model;
  return {};
}

// One lens axis: the header offsets of its encoder position and its two limits, and the container
// members that take them.
struct EncoderAxis {
  int raw;
  int minimum;
  int maximum;
  Field<uint16_t> KovaMetadataContainer::*rawField;
  Field<uint16_t> KovaMetadataContainer::*minimumField;
  Field<uint16_t> KovaMetadataContainer::*maximumField;
};

using C = KovaMetadataContainer;
// The positions of the two tables alternate in the header (952 here, 954 for the motor), while the
// limits lie in separate blocks. Both tables list focus, zoom and iris in the same order, since
// encoderAxes pairs them by index.
constexpr EncoderAxis kLdsAxes[] = {
    {952, 964, 966, &C::PevEncFocusRaw, &C::PevEncFocusMin, &C::PevEncFocusMax},
    {956, 968, 970, &C::PevEncZoomRaw, &C::PevEncZoomMin, &C::PevEncZoomMax},
    {960, 972, 974, &C::PevEncIrisRaw, &C::PevEncIrisMin, &C::PevEncIrisMax}};
constexpr EncoderAxis kMotorAxes[] = {
    {954, 976, 978, &C::ZunEncFocusRaw, &C::ZunEncFocusMin, &C::ZunEncFocusMax},
    {958, 980, 982, &C::ZunEncZoomRaw, &C::ZunEncZoomMin, &C::ZunEncZoomMax},
    {962, 984, 986, &C::ZunEncIrisRaw, &C::ZunEncIrisMin, &C::ZunEncIrisMax}};

// Holds references to the container and the header, so both must outlive it. One object serves one
// run, as the two error members are not reset.
class RawHeaderDecoder {
 public:
  RawHeaderDecoder(KovaMetadataContainer& container, const KovaFileHeaderV3& header) : c(container), h(header) {}

  // cameraSteps has to come before the steps that ask for the model, and cameraDeviceSteps before
  // ndFilterStep, which looks at the product numbers. A fatal error is returned in place of a
  // pending one.
  ErrorValue run(int32_t colorSpace) {
    if (!colorSpaceStep(colorSpace)) return fatal;
    cameraSteps();
    captureSteps();
    imageSteps();
    lensAndPlaceSteps();
    peopleAndRecorderSteps();
    if (!imageContentSteps()) return fatal;
    cameraDeviceSteps();
    if (!ndFilterStep()) return fatal;
    lensEncoderSteps();
    vfxSteps();
    clipSteps();
    frameLineSteps();
    noiseReductionStep();
    return pending;
  }

 private:
  KovaMetadataContainer& c;
  const KovaFileHeaderV3& h;
  // The latest lesser problem; a later one replaces it, so the caller sees one at most.
  ErrorValue pending;
  ErrorValue fatal;

  // Returns false so that a step can record the error and leave in a single statement.
  bool fail(int code, const std::string& message) {
    fatal = ErrorValue().assign(code, message);
    return false;
  }
  void problem(int code, const std::string& message) { pending = ErrorValue().assign(code, message); }

  // Zero counts as a value here. Steps for which 0 means nothing was stored test for it
  // themselves.
  std::optional<uint32_t> word(int offset) const {
    const uint32_t v = h.u32(offset);
    return isUnset32(v) ? std::nullopt : std::optional<uint32_t>(v);
  }
  std::optional<std::string> text(int offset, int width) const { return fixedFieldText(h.bytes + offset, width); }
  // A text that is there and not empty.
  std::optional<std::string> usableText(int offset, int width) const {
    std::optional<std::string> t = text(offset, width);
    return t && !t->empty() ? t : std::nullopt;
  }
  // A missing or empty text leaves the member as it was, so it is not marked as set with nothing
  // in it.
  void setTextFrom(Field<std::string>& member, int offset, int width) {
    if (const auto t = usableText(offset, width)) c.setText(member, t->c_str());
  }
  std::optional<float> floatAt(int offset) const {
    const float v = h.f32(offset);
    return isUnsetFloat(v) ? std::nullopt : std::optional<float>(v);
  }
  // Copies three neighbouring floats without an unset test; callers that care test before they
  // assign.
  Vec3 vec3At(int offset) const { return {h.f32(offset), h.f32(offset + 4), h.f32(offset + 8)}; }

  // Runs first, so an unknown colour space is refused before any field is written. Values 5 and 8
  // share one set of chromaticities, and 9 has them calculated from the camera's white balance.
  bool colorSpaceStep(int32_t colorSpace) {
    switch (colorSpace) {
      case 0: c.chromaticities.assign(Chromaticities::makeRec709Preset()); break;
      case 3:
        c.acesImageContainerFlag.assign(1);
        c.chromaticities.assign(Chromaticities::makeAcesAp0());
        break;
      case 5:
      case 8: c.chromaticities.assign(Chromaticities::makeKWG()); break;
      case 9: c.chromaticities.assign(whiteBalanceChromaticities()); break;
      default:
        return fail(100, quoted("Unknown colorspace value in KOVARAW header; enumeration value is `", colorSpace));
    }
    // Must follow the switch, because the neutral is the white point of the chromaticities chosen
    // there.
    c.AdoptedNeutral.assign(c.chromaticities.value.white);
    return true;
  }

  // The data set is chosen by camera type (356) and filter type (904), the colour temperature
  // comes from 92. If the calculation fails, the error is merely pending and the chromaticities
  // are still built from xy, which starts out as zeros.
  Chromaticities whiteBalanceChromaticities() {
    ColorCalc calc;
    if (const CCTDataSet* set = cctDataSetForCamera(int(h.u32(356)), h.u16(904))) calc.setDataSet(set);
    double xy[8] = {};
    const ::ErrorValue result = calc.calcXyzMatrix(xy, double(h.u32(92)));
    if (result.isError) problem(result.code, result.message);
    return {{float(xy[0]), float(xy[1])}, {float(xy[2]), float(xy[3])}, {float(xy[4]), float(xy[5])},
            {float(xy[6]), float(xy[7])}};
  }

  // Steps 2 to 9: iris, firmware, label, make, model, position, serial, id.
  void cameraSteps() {
    // The iris is stored in thousandths: 5000 gives a linear iris of 5 and an aperture of 2^((5 -
    // 1) / 2) = 4. Zero is treated like an unset field.
    if (const auto iris = word(900); iris && *iris != 0) {
      const float stops = float(*iris) / 1000.0f;
      c.LensLinearIris.assign(stops);
      c.aperture.assign(std::pow(2.0f, (stops - 1.0f) * 0.5f));
    }
    if (const auto sup = word(364)) c.setText(c.CreatorTool, std::to_string(*sup).c_str());
    // The unset test looks at the whole word, though the label is just its first byte.
    if (word(376)) c.setCameraLabel(std::string(1, char(h.u8(376))).c_str());
    c.setMake("KOVA");
    modelStep();
    // The position is written whole or not at all. The words are read as signed numbers, so
    // coordinates can be negative.
    const auto x = word(1100), y = word(1104), z = word(1108);
    if (x && y && z) {
      Location position;
      position.x = float(int32_t(*x));
      position.y = float(int32_t(*y));
      position.z = float(int32_t(*z));
      c.cameraPosition.assign(position);
    }
    if (const auto serial = word(368)) c.setBodySerialNumber(std::to_string(*serial).c_str());
    // Needs the make and model set above; if either is absent there is no identifier. The parts
    // are joined as make-model-SN_ followed by the characters of the word, K123 for 0x4B313233.
    if (const auto id = word(372); id && c.Make.set && c.Model.set)
      c.setCameraIdentifier(
          (c.Make.value + "-" + replaceBlanks(c.Model.value) + "-SN_" + wordCharacters(*id)).c_str());
  }

  // The model is derived when all 20 bytes are 0xFF. A stored but empty text is not replaced by a
  // derived one, and the model then stays unset.
  void modelStep() {
    const std::string model =
        isUnsetBytes(h.bytes + 760, 20) ? derivedModel(h.u32(356), h.u32(368)) : text(760, 20).value_or("");
    if (!model.empty()) c.setModel(model.c_str());
  }

  // Steps 10 to 13: date, time zone, sensor rate, comment.
  void captureSteps() {
    if (word(380) && word(384)) {
      std::ostringstream date;
      writeDateTime(date, decodeBcdDateTime(h.bytes + 380));
      c.setCaptureDate(date.str().c_str());
    }
    if (word(388) && word(392)) {
      // The sign applies to the zone alone, and daylight saving is added afterwards. With 8 in
      // byte 391, 5 hours and one hour of daylight saving the result is -300 + 60 = -240 minutes.
      const int sign = h.u8(391) == 8 ? -1 : 1;
      const int dst = bcd8ToDecimal(h.u8(393)) * 60 + bcd8ToDecimal(h.u8(392));
      const int offset = sign * (bcd8ToDecimal(h.u8(389)) * 60 + bcd8ToDecimal(h.u8(388))) + dst;
      // Both fields are in seconds: -240 minutes becomes -14400, an hour of daylight saving 3600.
      c.utcOffset.assign(float(offset * 60));
      c.Dst.assign(float(dst * 60));
    }
    if (const auto rate = word(416)) c.videoCaptureRate.assign(frameRateFromThousandths(int32_t(*rate)));
    if (const auto comment = usableText(1432, 256)) commentStep(*comment);
  }

  // Keeps the whole comment and also picks labelled pieces out of it: "Location: Pier 4;UserInfo1:
  // day" sets location to "Pier 4" and UserInfo1 to "day". Keys are matched with exact case and
  // may stand anywhere in a piece; text in front of the key stays part of the value.
  void commentStep(const std::string& comment) {
    c.setComment(comment.c_str());
    static const std::pair<const char*, Field<std::string> KovaMetadataContainer::*> kKeys[] = {
        {"Operator:", &C::CameraOperator},
        {"Location:", &C::location},
        {"UserInfo1:", &C::UserInfo1},
        {"UserInfo2:", &C::UserInfo2}};
    for (const std::string& piece : splitTokens(comment, ";")) {
      for (const auto& [key, member] : kKeys) {
        const size_t at = piece.find(key);
        if (at == std::string::npos) continue;
        std::string value = piece;
        value.erase(at, std::char_traits<char>::length(key));
        c.setText(c.*member, trimmed(value).c_str());
        // One piece feeds one field, that of the first key in the table it contains.
        break;
      }
    }
  }

  // Steps 14 to 21: colour version, windows, exposure, focal length, focus,
  // project rate, rotation, ISO.
  void imageSteps() {
    if (const auto version = word(88)) c.ColorVersion.assign(int32_t(*version));
    const auto width = word(20), height = word(24);
    // 1920 by 1080 gives a box from (0, 0) to (1919, 1079). The subtraction is done in 64 signed
    // bits because 0 - 1 would wrap around in the header's unsigned type.
    if (width && height) {
      // Inclusive corners: a width of 0 is an empty box ending at -1.
      const Box box{{0, 0}, {float(int64_t{*width} - 1), float(int64_t{*height} - 1)}};
      c.dataWindow.assign(box);
      c.displayWindow.assign(box);
    }
    // Stored in millionths: 20000 gives 0.02.
    if (const auto exposure = word(396)) c.ExposureTime.assign(float(*exposure / 1000000.0));
    if (const auto focal = word(892); focal && *focal != 0) c.FocalLength.assign(float(*focal) / 1000.0f);
    // Unit 0 counts in thousandths of an inch, other units in millimetres, and the result is in
    // metres: 120000 * 0.0000254 and 3048 * 0.001 both give 3.048. An unset distance means
    // infinity as long as the unit is set; a distance of 0 writes neither field.
    const auto unit = word(884);
    const uint32_t distance = h.u32(888);
    if (unit && distance != 0) {
      c.setUnitPref(*unit == 0 ? "Imperial" : "Metric");
      c.SubjectDistance.assign(isUnset32(distance) ? INFINITY
                                                   : float(distance * (*unit == 0 ? 0.0000254 : 0.001)));
    }
    if (const auto rate = word(420)) c.videoFrameRate.assign(frameRateFromThousandths(int32_t(*rate)));
    c.rotationAngle.assign(0);
    if (const auto iso = word(116)) c.ISOSpeed.assign(float(*iso));
  }

  // A GPS coordinate: hemisphere flag 1 (north, east) or 0, and the value in
  // ten-millionths of a degree.
  void gpsStep(Field<float>& member, int offset) {
    // The value is unsigned, so the sign comes from the flag alone: flag 0 with 481234567 gives
    // -48.1234567. A flag above 1 leaves the member untouched without reporting a problem.
    const auto flag = word(offset), value = word(offset + 4);
    if (!flag || !value || *flag > 1) return;
    member.assign(float((*flag == 1 ? 1.0 : -1.0) * *value / 10000000.0));
  }

  // Steps 22 to 27: latitude, lens, lens serial, line order, longitude.
  void lensAndPlaceSteps() {
    gpsStep(c.latitude, 1084);
    const auto lens = text(920, 32);
    if (h.u8(920) != 0xFF && lens) lensStep(*lens);
    if (const auto serial = word(896); serial && *serial != 0)
      c.setLensSerialNumber(std::to_string(*serial).c_str());
    c.lineOrder.assign(0);
    gpsStep(c.longitude, 1092);
    c.originalImageFlag.assign(1);
  }

  // The full text becomes the lens type, then it is split into make and model. If the first word
  // is not a known maker, the model takes all the words and the make stays unset.
  void lensStep(const std::string& lens) {
    c.setLensType(lens.c_str());
    const std::vector<std::string> tokens = splitTokens(lens, " \t");
    if (tokens.empty()) return;
    static const char* const kMakers[] = {"zeiss", "fuji", "fujinon", "cooke"};
    // At least two words are required, since a maker's name standing alone would leave nothing for
    // the model.
    const bool maker = tokens.size() > 1 && std::any_of(std::begin(kMakers), std::end(kMakers), [&](const char* m) {
                         return sameTextIgnoringCase(tokens[0], m);
                       });
    if (maker) c.setLensMake(tokens[0].c_str());
    c.setLensModel(joined(tokens, maker ? 1 : 0).c_str());
  }

  // Steps 28 to 35: people, squeeze, recorder, reel, storage, timecode,
  // timecode rate, UUID.
  void peopleAndRecorderSteps() {
    // These texts are read up front because owner and creator each fall back from one to another.
    const auto director = usableText(1304, 32), cinematographer = usableText(1336, 32),
               production = usableText(1368, 32), company = usableText(1400, 32);
    // The owner is the first one present of production, company and cinematographer.
    if (const auto owner = production ? production : company ? company : cinematographer)
      c.setOwner(owner->c_str());
    if (cinematographer) c.setCinematographer(cinematographer->c_str());
    if (director) c.setDirector(director->c_str());
    if (company) c.setCompany(company->c_str());
    if (production) c.setProduction(production->c_str());
    // The order differs from the owner's: cinematographer, then director, then company.
    if (const auto creator = cinematographer ? cinematographer : director ? director : company)
      c.setCreator(creator->c_str());
    if (const auto squeeze = floatAt(196)) c.videoPixelAspectRatio.assign(*squeeze);
    if (const auto recorder = usableText(676, 32)) recorderStep(*recorder);
    setTextFrom(c.reelName, 1272, 8);
    // The bytes are taken from 623 down to 616, the reverse of their order in the header. Both
    // words must be set.
    if (word(616) && word(620)) {
      const uint8_t serial[8] = {h.u8(623), h.u8(622), h.u8(621), h.u8(620),
                                 h.u8(619), h.u8(618), h.u8(617), h.u8(616)};
      c.setStorageSerialNumber(bytesToHexText(serial, 8).c_str());
    }
    // The first word decides whether the record is there; all four are then copied as they are.
    // The second also serves as the image counter, and the third without its top bit gives the
    // time base in thousandths, 24000 becoming 24.
    if (word(424)) {
      TimecodeRecord timecode;
      for (int i = 0; i < 4; ++i) timecode.words[i] = h.u32(424 + 4 * i);
      c.timecode.assign(timecode);
      c.imageCounter.assign(int32_t(timecode.words[1]));
      c.TimeBase.assign(float(timecode.words[2] & 0x7FFFFFFFu) / 1000.0f);
    }
    // Rounds to whole frames: 23976 + 500 over 1000 gives 24, and 29970 gives 30. The ull constant
    // makes the sum 64 bits wide, so it cannot wrap.
    if (const auto rate = word(420)) c.timecodeRate.assign(int32_t((*rate + 500ull) / 1000));
    if (!isUnsetBytes(h.bytes + 720, 16)) uuidStep();
  }

  // Sets just the parts that the parser found in the text; an empty part leaves its field unset.
  void recorderStep(const std::string& recorder) {
    const RecorderInfo info = parseRecorderType(recorder);
    if (!info.make.empty()) c.setRecorderMake(info.make.c_str());
    if (!info.model.empty()) c.setRecorderModel(info.model.c_str());
    if (!info.serialNumber.empty()) c.setRecorderSerialNumber(info.serialNumber.c_str());
    if (!info.firmwareVersion.empty()) c.setRecorderFirmwareVersion(info.firmwareVersion.c_str());
  }

  void uuidStep() {
    std::string uuid;
    for (int i = 0; i < 16; ++i) {
      uuid += bytesToHexText(h.bytes + 720 + i, 1);
      // Dashes after these bytes give the usual 8-4-4-4-12 grouping of hex digits.
      if (i == 3 || i == 5 || i == 7 || i == 9) uuid += '-';
    }
    c.setKovaUuid(uuid.c_str());
  }

  // Steps 36 to 44: white balance, matrix, target colour space, sharpness,
  // orientation, look and Bayer pattern. False on a fatal problem.
  bool imageContentSteps() {
    if (const auto kelvin = word(92)) c.wbKelvin.assign(int32_t(*kelvin));
    if (const auto tint = floatAt(96)) c.WbTintCc.assign(Kova::truncateToInt32(*tint));
    const Vec3 factors = vec3At(100);
    // The test reads three floats starting at x, so x, y and z must stay adjacent in Vec3. A
    // single NaN drops the whole vector.
    if (!isUnsetFloat3(&factors.x)) c.WbFactor.assign(factors);
    matrixStep();
    // This field is mandatory: the unset pattern is not in the table either and so ends decoding
    // like an unknown value.
    const uint32_t target = h.u32(188);
    const std::string* gamma = EnumTables::targetColorSpace().textOf(target);
    if (gamma == nullptr)
      return fail(500, quoted("Unknown target colorspace value in KOVARAW header; enumeration value is `", target));
    c.setColorGamma(gamma->c_str());
    if (const auto sharpness = word(192)) c.Sharpness.assign(float(*sharpness));
    // An unknown or unset orientation is reported but does not stop decoding.
    const uint32_t flip = h.u32(200);
    if (const std::string* orientation = EnumTables::imageOrientation().textOf(flip))
      c.setImageOrientation(orientation->c_str());
    else
      problem(0, quoted("Unknown flip/flop value in KOVARAW header; enumeration value is `", flip));
    // After a failed look step the Bayer step is not run, so the first fatal error is the one that
    // is kept.
    return lookStep() && bayerStep();
  }

  // The header holds three rows of 16 bytes, each with three coefficients and then an offset: row
  // 1, column 2 lies at 128 + 16 + 8 = 152, the offset of row 1 at 156.
  void matrixStep() {
    static constexpr Field<float> KovaMetadataContainer::*kCoefficients[9] = {
        &C::MatrixRFromR, &C::MatrixRFromG, &C::MatrixRFromB, &C::MatrixGFromR, &C::MatrixGFromG,
        &C::MatrixGFromB, &C::MatrixBFromR, &C::MatrixBFromG, &C::MatrixBFromB};
    static constexpr Field<float> KovaMetadataContainer::*kOffsets[3] = {&C::MatrixROffset, &C::MatrixGOffset,
                                                                         &C::MatrixBOffset};
    // Everything is checked before anything is written, so the nine coefficients are set together
    // or not at all. The three offsets form a group of their own and can be set without the
    // coefficients.
    bool coefficients = true;
    bool offsets = true;
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) coefficients &= !isUnsetFloat(h.f32(128 + 16 * row + 4 * column));
      offsets &= !isUnsetFloat(h.f32(140 + 16 * row));
    }
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3 && coefficients; ++column)
        (c.*kCoefficients[3 * row + column]).assign(h.f32(128 + 16 * row + 4 * column));
      if (offsets) (c.*kOffsets[row]).assign(h.f32(140 + 16 * row));
    }
  }

  bool lookStep() {
    const auto name = usableText(204, 32);
    // Having no look is a valid state, and the look fields are then left unset.
    if (h.u8(204) == 0xFF || !name) return true;
    // The name None is different from no name: the modes are written explicitly, and the rest of
    // the look data is not read.
    if (*name == "None") {
      c.setLookLutMode("No Look LUT");
      c.setLookCdlMode("No Look");
      c.setLookLiveGrading("Unchanged");
      return true;
    }
    c.setLookFileName(name->c_str());
    // Once a look is named its LUT mode must be known; an unset one is fatal as well.
    const uint32_t lutMode = h.u32(236);
    const std::string* lut = EnumTables::lookLutMode().textOf(lutMode);
    if (lut == nullptr)
      return fail(700, quoted("Unknown Look LUT type in KOVARAW header; enumeration value is `", lutMode));
    c.setLookLutMode(lut->c_str());
    if (const auto saturation = floatAt(252)) c.LookSaturation.assign(*saturation);
    // The first slope value stands for the presence of all nine numbers.
    if (floatAt(256)) {
      c.LookCdlSlope.assign(vec3At(256));
      c.LookCdlOffset.assign(vec3At(268));
      c.LookCdlPower.assign(vec3At(280));
    }
    if (floatAt(292)) c.LookPrintLight.assign(vec3At(292));
    const uint32_t cdlMode = h.u32(304);
    // 0x01000000 and the unset pattern are both taken as mode 1; other values must be in the
    // table.
    const std::string* cdl = cdlMode == 0x01000000u || isUnset32(cdlMode) ? EnumTables::cdlMode().textOf(1)
                                                                           : EnumTables::cdlMode().textOf(cdlMode);
    if (cdl == nullptr)
      return fail(800, quoted("Unknown CDL application mode in KOVARAW header; enumeration value is `", cdlMode));
    c.setLookCdlMode(cdl->c_str());
    c.setLookLiveGrading(liveGradingText(h.u32(248)).c_str());
    return true;
  }

  // Bits 24, 25 and 26 each add a name with a leading plus, and substr drops the first character:
  // bits 24 and 26 give "CDL+AUX Changed". With none of the three set that character is the blank,
  // which leaves "Changed".
  static std::string liveGradingText(uint32_t flags) {
    if (flags == 0 || isUnset32(flags)) return "Unchanged";
    std::string text;
    if ((flags & 1u << 24) != 0) text += "+CDL";
    if ((flags & 1u << 25) != 0) text += "+3DLUT";
    if ((flags & 1u << 26) != 0) text += "+AUX";
    return (text + " Changed").substr(1);
  }

  // An unset order is accepted and leaves the field unset. 0 and 0x7C303136 are taken as GRBG;
  // other values must be in the table, or decoding ends.
  bool bayerStep() {
    const auto order = word(316);
    if (!order) return true;
    const std::string* pattern = *order == 0 || *order == 0x7C303136u ? EnumTables::colorOrder().textOf(0x47524247u)
                                                                       : EnumTables::colorOrder().textOf(*order);
    if (pattern == nullptr)
      return fail(1400, quoted("Unknown Bayer color order in KOVARAW header; enumeration value is `", *order));
    c.setBayerColorOrder(pattern->c_str());
    return true;
  }

  // Steps 45 to 51: revision, shutter, UMID, flags, SUP name, product.
  void cameraDeviceSteps() {
    if (const auto revision = word(360)) c.HardwareVersion.assign(int32_t(*revision));
    // Stored in thousandths: 172800 gives 172.8.
    if (const auto shutter = word(400)) c.shutterAngle.assign(float(*shutter / 1000.0));
    if (!isUnsetBytes(h.bytes + 636, 32)) c.setSmpteUuid(bytesToHexText(h.bytes + 636, 32).c_str());
    // Bit 1 tells variframe and bit 0 the mirror shutter. The flags are kept because the second is
    // used further down.
    const auto flags = word(708);
    if (flags) c.Variframe.assign((*flags & 2u) != 0);
    setTextFrom(c.SupVersion, 736, 24);
    if (!isUnset16(h.u16(780))) c.Product.assign(h.u16(780));
    if (!isUnset16(h.u16(782))) c.SubProduct.assign(h.u16(782));
    // Has to stay below the product assignments, as isOlvaroCamera reads both numbers from the
    // container.
    if (flags && isOlvaroCamera()) c.MirrorShutterOn.assign((*flags & 1u) != 0);
  }

  // Ignoring case matters: derivedModel writes Vesta where the names compared here have VESTA.
  bool modelIs(const char* model) const { return c.Model.set && sameTextIgnoringCase(c.Model.value, model); }

  // Recognised by model name or, failing that, by product 4 with one of the listed sub-products.
  // The numbers count only if both fields are set.
  bool isOlvaroCamera() const {
    static const char* const kModels[] = {"VESTA Olvaro", "VESTA Olvaro QJ", "VESTA Olvaro QV", "VESTA Olvaro ZQJ",
                                          "VESTA Olvaro ZQV"};
    if (std::any_of(std::begin(kModels), std::end(kModels), [this](const char* m) { return modelIs(m); }))
      return true;
    const uint16_t sub = c.SubProduct.value;
    return c.Product.set && c.SubProduct.set && c.Product.value == 4 &&
           (sub == 0 || sub == 4 || sub == 8 || sub == 32 || sub == 64);
  }

  // Step 52; false on a fatal problem.
  bool ndFilterStep() {
    const uint16_t type = h.u16(904);
    const uint16_t density = h.u16(906);
    // In these cases there is no filter to record, which is not an error.
    if (h.u32(880) <= 24 || type == 0 || isUnset16(type) || isUnset16(density)) return true;
    struct Kind {
      bool matches;
      std::initializer_list<uint16_t> types;
      int code;
      const char* message;
    };
    // The filter types each camera kind accepts. A type outside the list of the matching kind is
    // fatal, even if the text table knows it.
    const Kind kinds[] = {
        {isOlvaroCamera(), {1}, 900, "Unknown VESTA Olvaro ND filter type in KOVARAW header; enumeration value is `"},
        {modelIs("VESTA Tiko"), {2, 3, 4}, 1000, "Unknown VESTA Tiko filter type in KOVARAW header; enumeration value is `"},
        {modelIs("VESTA Tiko JZ"), {2, 3, 5}, 1000,
         "Unknown VESTA Tiko JZ filter type in KOVARAW header; enumeration value is `"}};
    for (const Kind& kind : kinds) {
      if (!kind.matches) continue;
      if (std::find(kind.types.begin(), kind.types.end(), type) == kind.types.end())
        return fail(kind.code, quoted(kind.message, type));
      // textOf is dereferenced without a test, which holds because types 1 to 5 are in the table.
      // A type added to a list above needs an entry there too.
      c.setNdFilterType(EnumTables::ndFilterType().textOf(type)->c_str());
      break;
    }
    // Also reached by cameras that match no kind, which get a density without a type. 1200 gives
    // 1.2.
    c.NdFilterDensity.assign(float(density) / 1000.0f);
    return true;
  }

  // Axis i is copied if the raw position of guards[i] is set. Its position and limits are then
  // taken over without further tests.
  void encoderAxes(const EncoderAxis (&axes)[3], const EncoderAxis (&guards)[3]) {
    for (int i = 0; i < 3; ++i) {
      if (isUnset16(h.u16(guards[i].raw))) continue;
      (c.*axes[i].rawField).assign(h.u16(axes[i].raw));
      (c.*axes[i].minimumField).assign(h.u16(axes[i].minimum));
      (c.*axes[i].maximumField).assign(h.u16(axes[i].maximum));
    }
  }

  // An unknown type becomes a text instead of a problem. The pointer leads to a shared table or a
  // literal, so it outlives the call.
  static const char* lagTypeText(const EnumTable& table, uint8_t type) {
    const std::string* text = table.textOf(type);
    return text != nullptr ? text->c_str() : "UNKNOWN";
  }

  // Steps 53 and 54: lens data system and lens motor encoders.
  void lensEncoderSteps() {
    // The lag type decides for the whole block: while it is unset, neither the lag value nor the
    // axes are read.
    if (!isUnset8(h.u8(988))) {
      c.setPevLagType(lagTypeText(EnumTables::ldsLagType(), h.u8(988)));
      c.PevLagValue.assign(h.u8(989));
      encoderAxes(kLdsAxes, kLdsAxes);
    }
    // The 12 bytes are the six motor limits; if they are all 0xFF the block is skipped. The axes
    // are guarded by the positions of the lens data system.
    if (!isUnset8(h.u8(990)) && !isUnsetBytes(h.bytes + 976, 12)) {
      c.setEncLagTypeRaw(lagTypeText(EnumTables::rawEncoderLagType(), h.u8(990)));
      c.EncLagValueRaw.assign(h.u8(991));
      encoderAxes(kMotorAxes, kLdsAxes);
    }
  }

  // Steps 55 to 58: orientation angles, master/slave, stereo eye, partner.
  void vfxSteps() {
    // The angles are signed tenths in the low 16 bits: 0x0000FF9C is -100 and gives -10.0. The
    // unset test covers all 32 bits, so 0x0000FFFF is still a value, -0.1.
    static constexpr std::pair<int, Field<float> KovaMetadataContainer::*> kAngles[] = {
        {1112, &C::Pan}, {1116, &C::Tilt}, {1120, &C::Roll}};
    for (const auto& [offset, member] : kAngles)
      if (const auto angle = word(offset)) (c.*member).assign(float(int16_t(*angle & 0xFFFF)) / 10.0f);
    if (const auto setup = word(1124)) {
      if (const std::string* text = EnumTables::masterSlave().textOf(*setup))
        c.setMasterSlave(text->c_str());
      else
        problem(0, quoted("Unknown Master/Slave setup configuration in KOVARAW header; enumeration value is `", *setup));
    }
    // Kept beyond its own step because the partner below depends on it.
    const auto eye = word(1128);
    if (eye) {
      if (const std::string* text = EnumTables::channelInfo().textOf(*eye))
        c.setEyeIndex(text->c_str());
      else
        problem(0, quoted("Unknown channel setup configuration in KOVARAW header; enumeration value is `", *eye));
    }
    // A partner makes sense only for a left (1) or right (2) eye; for single or multi channel
    // setups it is ignored.
    if (const auto partner = word(1132); partner && eye && (*eye == 1 || *eye == 2))
      c.setMulticamPartner(wordCharacters(*partner).c_str());
  }

  // Steps 59 to 61: circle take, scene, take, clip name, sound roll.
  void clipSteps() {
    // Any set value other than 1 is stored as false, whereas an unset one leaves the field unset.
    if (const auto circle = word(1268)) c.circleTake.assign(*circle == 1);
    setTextFrom(c.sceneName, 1280, 16);
    setTextFrom(c.takeName, 1296, 8);
    if (const auto clip = usableText(1688, 24)) c.setCameraClipName(*clip == "NONE" ? "None" : clip->c_str());
    setTextFrom(c.SoundRollName, 1868, 32);
  }

  // A record takes 48 bytes: the type word, 32 bytes of name and six 16-bit values from offset 36.
  // Types other than 1 and 2 are skipped.
  void frameLineStep(FrameLine& line, int record) {
    const uint32_t type = h.u32(record);
    if (type != 1 && type != 2) return;
    setTextFrom(line.name, record + 4, 32);
    // The values are gathered first, so one unset value leaves number and values untouched. The
    // name has been stored by then.
    uint16_t values[6];
    for (int i = 0; i < 6; ++i) {
      values[i] = h.u16(record + 36 + 2 * i);
      if (isUnset16(values[i])) return;
    }
    line.number.assign(1);
    for (int i = 0; i < 6; ++i) line.values[i].assign(values[i]);
  }

  // Step 62.
  void frameLineSteps() {
    // Both file names come first, then three records for each file: 2192, 2240 and 2288 for the
    // first, and from 2336 on for the second.
    setTextFrom(c.frameLineFile1.fileName, 2128, 32);
    for (int i = 0; i < 3; ++i) frameLineStep(c.frameLineFile1.lines[i], 2192 + 48 * i);
    setTextFrom(c.frameLineFile2.fileName, 2160, 32);
    for (int i = 0; i < 3; ++i) frameLineStep(c.frameLineFile2.lines[i], 2336 + 48 * i);
  }

  // Step 63.
  void noiseReductionStep() {
    // Mode 1 with version 3 gives KNR-3. Modes 0 and unset write nothing and report nothing.
    const uint32_t mode = h.u32(2520);
    if (mode == 1) {
      if (const auto version = word(2516))
        c.setNoiseReductionMode(("KNR-" + std::to_string(*version)).c_str());
      else
        problem(0,
                "Can't determine which version of KOVA Noise Reduction (KNR) algorithm is in use because version "
                "number is uninitialized");
    } else if (mode != 0 && !isUnset32(mode)) {
      problem(0, quoted("Unknown noise reduction mode in KOVARAW header; enumeration value is `", mode));
    }
    // Read whatever the mode was, as is the strength below. Values above 1 are reported and not
    // stored.
    if (const auto applied = word(2528)) {
      if (*applied <= 1)
        c.NoiseReductionApplied.assign(*applied == 1);
      else
        problem(0, quoted("Unknown value in noise reduction application field in KOVARAW header; field value is `",
                          *applied));
    }
    if (const auto strength = floatAt(2524)) c.NoiseReductionStrength.assign(*strength);
  }
};

}  // namespace

// The decoder lives for this one call; the container may be partly filled when an error comes
// back.
ErrorValue decodeRawHeader(KovaMetadataContainer& container, const KovaFileHeaderV3& header, int32_t colorSpace) {
  return RawHeaderDecoder(container, header).run(colorSpace);
}

}  // namespace Kmc
