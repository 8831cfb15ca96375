/*
 * Writes the set fields of a metadata container into a raw camera header, turning texts, SI
 * numbers and dates into the integers, floats, BCD digits and flag bits found at fixed byte
 * offsets. encodeRawHeader builds a RawHeaderEncoder over the two objects and calls run, which
 * goes through the step groups in order. A step tests whether its field is set, converts the value
 * and stores it. Problems do not stop the run: they collect in one shared message list, which run
 * joins into the returned ErrorValue. Container fields that are not set leave the header bytes as
 * the caller supplied them.
 */
#include "metadata/xmp/KmcRawHeaderEncoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <sstream>

#include "base/ByteOrder.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/xmp/KmcEnumTable.h"
#include "metadata/xmp/KmcHeaderValues.h"
#include "metadata/xmp/KovaMetadataContainer.h"

namespace Kmc {

namespace {

using KovaRawMeta::KovaFileHeaderV3;
using C = KovaMetadataContainer;

// Default stream formatting keeps six significant digits, so the messages show a shortened value:
// 4294967296 appears as 4.29497e+09.
std::string numberText(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// At least one character, every one a decimal (or hexadecimal) digit.
bool allDigits(const std::string& text, bool hexadecimal = false) {
  for (const char c : text) {
    // The character classifiers take an int that must be in the unsigned char range; a plain char
    // above 0x7F could be negative, which is undefined behaviour for them.
    const int u = static_cast<unsigned char>(c);
    if ((hexadecimal ? std::isxdigit(u) : std::isdigit(u)) == 0) return false;
  }
  return !text.empty();
}

// Whether text has the form of pattern: 'd' stands for a decimal digit, 'x'
// for a hexadecimal one, every other character for itself.
bool matchesPattern(const std::string& text, std::string_view pattern) {
  // Equal lengths let the loop below index both strings with one counter.
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    const bool ok = pattern[i] == 'd' ? c >= '0' && c <= '9' : pattern[i] == 'x' ? std::isxdigit(c) != 0 : c == pattern[i];
    if (!ok) return false;
  }
  return true;
}

// The value truncated (or rounded, halves away from zero) when the result
// lies within [low, high]; none for NaN, infinities and values outside.
// Decimal fixed-point fields round: 2.8 mm is 2799.99995 thousandths as a
// float and must come back as 2800.
std::optional<int64_t> toInteger(double value, bool round, double low, double high) {
  // This test has to come first: NaN compares false with both limits, so it would slip through the
  // range check and reach an integer cast that is undefined for it.
  if (!std::isfinite(value)) return std::nullopt;
  // The range is tested after rounding, so values just outside can still fit: with a low limit of
  // 0, -0.4 becomes zero and passes, while -0.5 rounds to -1 and is refused.
  const double whole = round ? std::round(value) : std::trunc(value);
  if (whole < low || whole > high) return std::nullopt;
  return static_cast<int64_t>(whole);
}

// The limits are doubles because a double holds each of these 32-bit bounds exactly, whereas a
// float would round 4294967295 up to 4294967296.
constexpr double kU32Max = 4294967295.0;
constexpr double kI32Min = -2147483648.0;
constexpr double kI32Max = 2147483647.0;

// Meant for one run per object. It keeps references, so the container and the header must outlive
// it, and messages from a first run would be returned again by a second.
class RawHeaderEncoder {
 public:
  RawHeaderEncoder(const KovaMetadataContainer& container, KovaFileHeaderV3& header) : c(container), h(header) {}

  ErrorValue run() {
    cameraSteps();
    imageSteps();
    placeAndLensSteps();
    recorderSteps();
    lookAndClipSteps();
    lensEncoderSteps();
    vfxAndNoiseSteps();
    remainingSteps();
    // An empty list gives a default ErrorValue. Otherwise the messages are joined with line breaks
    // in the order of the steps, so moving a step also moves its message in the text.
    if (messages.empty()) return ErrorValue();
    std::string text;
    for (const std::string& message : messages) text += (text.empty() ? "" : "\n") + message;
    return ErrorValue().assign(text);
  }

 private:
  const KovaMetadataContainer& c;
  KovaFileHeaderV3& h;
  // Collects one entry for each problem. The steps and the free converters at the end of the file
  // append to it.
  std::vector<std::string> messages;

  void outOfRange(const char* what, double value) {
    messages.push_back(std::string(what) + " `" + numberText(value) + "' is out of range for its header field");
  }

  // The scaled value into an unsigned 32-bit word; the message shows the
  // member's own value.
  void storeU32(const char* what, double shown, double scaled, bool round, int offset) {
    if (const auto word = toInteger(scaled, round, 0, kU32Max))
      h.setU32(offset, uint32_t(*word));
    else
      outOfRange(what, shown);
  }

  // Signed values go through int32_t before the unsigned cast, which stores them in two's
  // complement: -125 becomes 0xFFFFFF83.
  void storeI32(const char* what, double shown, double scaled, int offset) {
    if (const auto word = toInteger(scaled, true, kI32Min, kI32Max))
      h.setU32(offset, uint32_t(int32_t(*word)));
    else
      outOfRange(what, shown);
  }

  // An empty text counts as nothing to write even when the member is set, because copyTextField
  // returns early for it and the header keeps its old text.
  void copy(const Field<std::string>& member, int offset, int width) {
    if (member.set) copyTextField(member.value, h.bytes + offset, width, messages);
  }

  void u32Field(int offset, const std::string& text) {
    // The word is loaded first because parseU32Field leaves it alone on failure; storing it back
    // then changes nothing. The rate method relies on the same pattern with encodeFrameRate.
    uint32_t word = h.u32(offset);
    parseU32Field(text, word, messages);
    h.setU32(offset, word);
  }

  void rate(const Field<Rational>& member, int offset, const char* label) {
    if (!member.set) return;
    uint32_t word = h.u32(offset);
    encodeFrameRate(member.value, word, label, messages);
    h.setU32(offset, word);
  }

  // A table value of one, two or four bytes.
  void enumerated(const Field<std::string>& member, const EnumTable& table, const char* label, int offset,
                  int width) {
    uint32_t value = 0;
    // An unset member, an empty text or a failed lookup all leave the header bytes alone. The
    // lookup receives the message list and the label for its report.
    if (!member.set || member.value.empty() || !table.lookupValue(member.value, value, label, messages)) return;
    if (width == 1)
      h.bytes[offset] = uint8_t(value);
    else if (width == 2)
      h.setU16(offset, uint16_t(value));
    else
      h.setU32(offset, value);
  }

  void floats(const Field<Vec3>& member, int offset) {
    if (!member.set) return;
    h.setF32(offset, member.value.x);
    h.setF32(offset + 4, member.value.y);
    h.setF32(offset + 8, member.value.z);
  }

  // An unset flags word holds no other flags to keep: it starts from 0.
  void flagBit(const Field<bool>& member, int offset, uint32_t bit) {
    if (!member.set) return;
    const uint32_t word = isUnset32(h.u32(offset)) ? 0 : h.u32(offset);
    // The other bits of the word survive. This matters at offset 708, which two members share:
    // starting from an unset word, setting bit 1 and later bit 2 gives 3, and clearing bit 1 after
    // that would give 2.
    h.setU32(offset, member.value ? word | bit : word & ~bit);
  }

  // Steps 1 to 8: iris, firmware, label, model, serial, date, sensor rate,
  // comment.
  void cameraSteps() {
    if (c.LensLinearIris.set) storeU32("LensLinearIris", c.LensLinearIris.value, double(c.LensLinearIris.value) * 1000, true, 900);
    if (c.CreatorTool.set) u32Field(364, c.CreatorTool.value);
    if (c.cameraLabel.set && !c.cameraLabel.value.empty()) {
      // The character is widened as a signed value, so 'A' is stored as 65 and a byte such as 0xE9
      // as 0xFFFFFFE9. Longer labels give a message and are not stored.
      if (c.cameraLabel.value.size() == 1)
        h.setU32(376, uint32_t(int32_t(static_cast<signed char>(c.cameraLabel.value[0]))));
      else
        messages.push_back("camera label `" + c.cameraLabel.value + "' is not a single-character label");
    }
    copy(c.Model, 760, 20);
    if (c.BodySerialNumber.set) u32Field(368, c.BodySerialNumber.value);
    if (c.capDate.set) {
      // Both words are read before parsing, since a text of the wrong form leaves them unchanged
      // and they are written back either way.
      uint32_t date = h.u32(380), time = h.u32(384);
      parseCaptureDate(c.capDate.value, date, time, messages);
      h.setU32(380, date);
      h.setU32(384, time);
    }
    rate(c.videoCaptureRate, 416, "sensor");
    // A set comment wins even when it is empty, in which case nothing is written. The text built
    // from the separate members is used just when the comment is not set.
    if (c.comment.set)
      copyTextField(c.comment.value, h.bytes + 1432, 256, messages);
    else
      copyTextField(combinedComment(), h.bytes + 1432, 256, messages);
  }

  // Joins the non-empty members as key and value with semicolons between them, for example
  // "Operator:A;UserInfo1:B" when the other two are absent. With no members to join the result is
  // empty and the comment field stays as it is.
  std::string combinedComment() const {
    const std::pair<const char*, const Field<std::string>*> pieces[] = {{"Operator:", &c.CameraOperator},
                                                                        {"Location:", &c.location},
                                                                        {"UserInfo1:", &c.UserInfo1},
                                                                        {"UserInfo2:", &c.UserInfo2}};
    std::string text;
    for (const auto& [key, member] : pieces)
      if (member->set && !member->value.empty()) text += (text.empty() ? "" : ";") + std::string(key) + member->value;
    return text;
  }

  // An inclusive box as left, top, width and height words; each value that
  // cannot be stored gives one message and is not written.
  void box(const Box& b, const char* name, int left, int top, std::initializer_list<int> widths,
           std::initializer_list<int> heights) {
    const std::string prefix = name;
    // Stores one value at each listed offset, since a size can be held in more than one place.
    // Values are truncated and must not be negative, so a window starting at -8 gives a message
    // for that side while its other values are still stored.
    const auto store = [&](const char* part, double value, std::initializer_list<int> offsets) {
      const auto word = toInteger(value, false, 0, kU32Max);
      if (!word) return outOfRange((prefix + " " + part).c_str(), value);
      for (int offset : offsets) h.setU32(offset, uint32_t(*word));
    };
    // The maximum is inclusive, hence the added one: a window from 0 to 1919 is 1920 wide.
    store("width", double(b.max.x + 1.0f - b.min.x), widths);
    store("height", double(b.max.y + 1.0f - b.min.y), heights);
    store("left", b.min.x, {left});
    store("top", b.min.y, {top});
  }

  // Steps 9 to 16: windows, exposure, focal length, focus, project rate,
  // frame count, ISO.
  void imageSteps() {
    if (c.dataWindow.set) box(c.dataWindow.value, "DataWindow", 52, 56, {20, 60}, {24, 64});
    if (c.displayWindow.set) box(c.displayWindow.value, "DisplayWindow", 36, 40, {44}, {48});
    // Seconds become millionths, so 1/48 s is stored as 20833.
    if (c.ExposureTime.set) storeU32("ExposureTime", c.ExposureTime.value, double(c.ExposureTime.value) * 1000000, true, 396);
    if (c.FocalLength.set) storeU32("FocalLength", c.FocalLength.value, double(c.FocalLength.value) * 1000, true, 892);
    if (c.UnitPref.set) focusStep();
    rate(c.videoFrameRate, 420, "project");
    if (c.imageCounter.set) h.setU32(428, uint32_t(c.imageCounter.value));
    if (c.ISOSpeed.set) storeU32("ISOSpeed", c.ISOSpeed.value, c.ISOSpeed.value, true, 116);
  }

  // The unit decides both the stored unit word and the scale of the distance. It is written before
  // the distance is checked, so it stays in the header even when the distance turns out not to
  // fit.
  void focusStep() {
    const std::string& unit = c.UnitPref.value;
    if (unit.empty()) {
      if (c.SubjectDistance.set) messages.push_back("focus unit must be specified since focus distance is set");
      return;
    }
    if (unit != "Imperial" && unit != "Metric") {
      messages.push_back("focus unit `" + unit + "' is neither Imperial nor Metric");
      return;
    }
    const bool imperial = unit == "Imperial";
    h.setU32(884, imperial ? 0 : 1);
    if (!c.SubjectDistance.set) return;
    const float distance = c.SubjectDistance.value;
    // Positive infinity has its own code, all bits set, because toInteger refuses infinite values.
    // Negative infinity takes the other branch and is reported as out of range.
    if (std::isinf(distance) && distance > 0)
      h.setU32(888, 0xFFFFFFFFu);
    else
      storeU32("SubjectDistance", distance, distance / (imperial ? 0.0000254f : 0.001f), true, 888);
  }

  void gpsStep(const Field<float>& member, const char* what, int offset) {
    if (!member.set) return;
    const double degrees = member.value;
    // The sign and the magnitude occupy separate words, the magnitude in ten-millionths of a
    // degree. For -33.5 the first word is 0 and the second 335000000; zero counts as positive.
    // Both words are written together or not at all, so a sign is never paired with an old
    // magnitude.
    if (const auto magnitude = toInteger(std::fabs(degrees) * 10000000.0, true, 0, kU32Max)) {
      h.setU32(offset, degrees >= 0 ? 1 : 0);
      h.setU32(offset + 4, uint32_t(*magnitude));
    } else {
      outOfRange(what, degrees);
    }
  }

  // Steps 17 to 21: latitude, lens name and serial, longitude, squeeze.
  void placeAndLensSteps() {
    gpsStep(c.latitude, "GPSLatitude", 1084);
    if (c.LensMake.set || c.LensModel.set) {
      // The space is added when both parts are present. The joined text must fit the 32-byte field
      // with its closing zero, which leaves 31 characters for make, space and model.
      const std::string both = c.LensMake.set && c.LensModel.set ? " " : "";
      copyTextField((c.LensMake.set ? c.LensMake.value : "") + both + (c.LensModel.set ? c.LensModel.value : ""),
                    h.bytes + 920, 32, messages);
    }
    // A serial that contains anything but decimal digits is passed over without a message, and the
    // header word keeps its value.
    if (c.LensSerialNumber.set && allDigits(c.LensSerialNumber.value)) {
      const std::string& serial = c.LensSerialNumber.value;
      // Leading zeros are dropped so that they do not count towards the length. For a text of
      // zeros alone the search finds nothing, and the minimum turns that into an empty rest; the
      // "0" put in front below then makes it parse as 0.
      const std::string digits = serial.substr(std::min(serial.find_first_not_of('0'), serial.size()));
      // The length is tested before the conversion, because std::stoll throws when a number
      // exceeds its range. Ten digits can still be too many: 2147483647 is stored, 2147483648
      // gives a message.
      if (digits.size() <= 10 && std::stoll("0" + digits) <= INT32_MAX)
        h.setU32(896, uint32_t(std::stoll("0" + digits)));
      else
        messages.push_back("lens serial number `" + serial + "' is too large for its header field");
    }
    gpsStep(c.longitude, "GPSLongitude", 1092);
    if (c.videoPixelAspectRatio.set) h.setF32(196, c.videoPixelAspectRatio.value);
  }

  // Steps 22 to 27: recorder, reel, storage serial, timecode, time zone, UUID.
  void recorderSteps() {
    // Other recorder makes write nothing here. The parts are told apart by position, so the
    // firmware version is added just when a serial number stands before it.
    if (c.recorderMake.set && c.recorderMake.value == "Codex Digital") {
      std::string text = "Codex Digital;";
      if (c.recorderSerialNumber.set && !c.recorderSerialNumber.value.empty()) {
        text += c.recorderSerialNumber.value;
        if (c.recorderFirmwareVersion.set && !c.recorderFirmwareVersion.value.empty())
          text += ";" + c.recorderFirmwareVersion.value;
      }
      copyTextField(text, h.bytes + 676, 32, messages);
    }
    copy(c.reelName, 1272, 8);
    if (c.storageSerialNumber.set && !c.storageSerialNumber.value.empty()) {
      const std::string& serial = c.storageSerialNumber.value;
      // Exactly 16 hexadecimal digits are taken as a 64-bit number, stored with the low word
      // first: 0123456789ABCDEF puts 0x89ABCDEF at 616 and 0x01234567 at 620. Other serials go as
      // text into a separate field.
      if (serial.size() == 16 && allDigits(serial, true)) {
        const uint64_t value = std::stoull(serial, nullptr, 16);
        h.setU32(616, uint32_t(value));
        h.setU32(620, uint32_t(value >> 32));
      } else {
        copyTextField(serial, h.bytes + 584, 32, messages);
      }
    }
    if (c.timecode.set)
      for (int i = 0; i < 4; ++i) h.setU32(424 + 4 * i, c.timecode.value.words[i]);
    timezoneStep();
    if (c.KovaUuid.set) uuidStep(c.KovaUuid.value);
  }

  void timezoneStep() {
    // One offset without the other cannot be split into base zone and daylight saving, so it is
    // reported. When neither is set the method ends quietly.
    if (c.utcOffset.set != c.Dst.set) {
      messages.push_back(std::string("UTC offset is ") + (c.utcOffset.set ? "valid" : "invalid") +
                         " and DST offset is " + (c.Dst.set ? "valid" : "invalid") +
                         " but both must be supplied to construct KOVARAW timezone info");
      return;
    }
    if (!c.utcOffset.set) return;
    // Whole minutes below 100 hours either way; daylight saving adds.
    const auto dst = toInteger(c.Dst.value / 60.0, true, 0, 5999);
    // The UTC offset already includes daylight saving, so its upper limit is twice 5999 minutes
    // and the base zone is the difference. With 7200 s and a DST of 3600 s, 120 - 60 leaves a base
    // of 60 minutes.
    const auto total = toInteger(c.utcOffset.value / 60.0, true, -5999, 11998);
    const std::optional<int64_t> base =
        dst && total && std::llabs(*total - *dst) <= 5999 ? std::optional<int64_t>(*total - *dst) : std::nullopt;
    if (!base) {
      messages.push_back("UTC offset `" + numberText(c.utcOffset.value) + "' and DST offset `" +
                         numberText(c.Dst.value) + "' cannot be stored as KOVARAW timezone info");
      return;
    }
    const int32_t minutes = int32_t(std::llabs(*base));
    // Each half holds BCD minutes, then BCD hours. The sign sits apart in the fourth byte, so the
    // digits come from the absolute value: a base of -210 minutes gives 0x30, 0x03, 0, 8. Keeping
    // to 5999 minutes ensures that the hours fit two decimal digits.
    const uint8_t zone[8] = {decimalToBcd8(minutes % 60), decimalToBcd8(minutes / 60), 0, uint8_t(*base < 0 ? 8 : 0),
                             decimalToBcd8(int32_t(*dst % 60)), decimalToBcd8(int32_t(*dst / 60)), 0, 0};
    std::memcpy(h.bytes + 388, zone, sizeof zone);
  }

  void uuidStep(const std::string& text) {
    // Text of another form is skipped without a message. The match also guarantees 32 hexadecimal
    // digits once the hyphens are gone, which the loop below depends on.
    if (!matchesPattern(text, "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx")) return;
    std::string digits;
    for (const char ch : text)
      if (ch != '-') digits += ch;
    for (int i = 0; i < 16; ++i) h.bytes[720 + i] = uint8_t(std::stoul(digits.substr(size_t(2 * i), 2), nullptr, 16));
  }

  // Steps 28 to 49: Bayer pattern, clip name, revision, eye, CDL, circle take,
  // colour version, people, frame lines, orientation and the look.
  void lookAndClipSteps() {
    enumerated(c.BayerColorOrder, EnumTables::colorOrder(), "color order", 316, 4);
    copy(c.cameraClipName, 1688, 24);
    if (c.HardwareVersion.set) h.setU32(360, uint32_t(c.HardwareVersion.value));
    enumerated(c.EyeIndex, EnumTables::channelInfo(), "VFX channel info", 1128, 4);
    enumerated(c.LookCdlMode, EnumTables::cdlMode(), "CDL APplication Mode", 304, 4);
    floats(c.LookCdlSlope, 256);
    floats(c.LookCdlOffset, 268);
    floats(c.LookCdlPower, 280);
    if (c.circleTake.set) h.setU32(1268, c.circleTake.value ? 1 : 0);
    if (c.ColorVersion.set) h.setU32(88, uint32_t(c.ColorVersion.value));
    copy(c.company, 1400, 32);
    copy(c.director, 1304, 32);
    copy(c.cinematographer, 1336, 32);
    frameLineBlock(c.frameLineFile1, 2128, 2192);
    frameLineBlock(c.frameLineFile2, 2160, 2336);
    enumerated(c.ImageOrient, EnumTables::imageOrientation(), "Image Application", 200, 4);
  }

  // Writes one file name and three records of 48 bytes: a 4-byte number, a 32-byte name and six
  // 16-bit values. The records of the first block end at 2336, where those of the second begin, so
  // a change in record size would make the blocks overlap.
  void frameLineBlock(const FrameLineBlock& block, int fileOffset, int firstRecord) {
    copy(block.fileName, fileOffset, 32);
    for (int i = 0; i < 3; ++i) {
      const FrameLine& line = block.lines[i];
      const int record = firstRecord + 48 * i;
      if (line.number.set) h.setU32(record, uint32_t(line.number.value));
      copy(line.name, record + 4, 32);
      for (int v = 0; v < 6; ++v)
        if (line.values[v].set) h.setU16(record + 36 + 2 * v, line.values[v].value);
    }
  }

  void u16(const Field<uint16_t>& member, int offset) {
    if (member.set) h.setU16(offset, member.value);
  }

  // Steps 44 to 52: lens data system and motor encoders, the look and the
  // colour matrix.
  void lensEncoderSteps() {
    u16(c.PevEncZoomMax, 970);
    u16(c.PevEncZoomMin, 968);
    u16(c.PevEncZoomRaw, 956);
    u16(c.ZunEncZoomRaw, 958);
    u16(c.PevEncFocusMax, 966);
    u16(c.PevEncFocusMin, 964);
    u16(c.PevEncFocusRaw, 952);
    u16(c.ZunEncFocusRaw, 954);
    u16(c.PevEncIrisMax, 974);
    u16(c.PevEncIrisMin, 972);
    u16(c.PevEncIrisRaw, 960);
    u16(c.ZunEncIrisRaw, 962);
    enumerated(c.PevLagType, EnumTables::ldsLagType(), "LDS lag type", 988, 1);
    if (c.PevLagValue.set) h.bytes[989] = c.PevLagValue.value;
    copy(c.LookFileName, 204, 32);
    enumerated(c.LookLutMode, EnumTables::lookLutMode(), "Look LUT mode", 236, 4);
    if (c.LookLiveGrading.set && !c.LookLiveGrading.value.empty()) liveGradingStep(c.LookLiveGrading.value);
    // Pairs each matrix member with its offset. The header keeps rows of four floats, three
    // factors and then the row's offset term, so red takes 128 to 140, green 144 to 156 and blue
    // 160 to 172.
    static constexpr std::pair<Field<float> KovaMetadataContainer::*, int> kMatrix[] = {
        {&C::MatrixRFromR, 128}, {&C::MatrixRFromG, 132}, {&C::MatrixRFromB, 136}, {&C::MatrixGFromR, 144},
        {&C::MatrixGFromG, 148}, {&C::MatrixGFromB, 152}, {&C::MatrixBFromR, 160}, {&C::MatrixBFromG, 164},
        {&C::MatrixBFromB, 168}, {&C::MatrixROffset, 140}, {&C::MatrixGOffset, 156}, {&C::MatrixBOffset, 172}};
    for (const auto& [member, offset] : kMatrix)
      if ((c.*member).set) h.setF32(offset, (c.*member).value);
    flagBit(c.MirrorShutterOn, 708, 1);
    u16(c.ZunEncZoomMax, 982);
    u16(c.ZunEncZoomMin, 980);
    u16(c.ZunEncFocusMax, 978);
    u16(c.ZunEncFocusMin, 976);
    u16(c.ZunEncIrisMax, 986);
    u16(c.ZunEncIrisMin, 984);
  }

  void liveGradingStep(const std::string& text) {
    static const std::string kChanged = " Changed";
    if (text == "Unchanged") return;
    // The size test demands at least one character before the suffix and also keeps the
    // subtraction in the comparison from wrapping around.
    if (text.size() <= kChanged.size() || text.compare(text.size() - kChanged.size(), kChanged.size(), kChanged) != 0) {
      messages.push_back("Look Live Grading Flags `" + text + "' unrecognized");
      return;
    }
    static const std::pair<const char*, uint32_t> kFlags[] = {{"CDL", 1u << 24}, {"3DLUT", 1u << 25}, {"AUX", 1u << 26}};
    uint32_t word = 0;
    std::istringstream names(text.substr(0, text.size() - kChanged.size()));
    // Names are separated by plus signs: "CDL+AUX Changed" sets bits 24 and 26, giving 0x05000000.
    // An unknown name adds a message, but the recognized ones still count and the finished word
    // replaces the old one as a whole.
    for (std::string name; std::getline(names, name, '+');) {
      if (name.empty()) continue;
      const auto flag = std::find_if(std::begin(kFlags), std::end(kFlags), [&](const auto& f) { return name == f.first; });
      if (flag != std::end(kFlags))
        word |= flag->second;
      else
        messages.push_back("Look Live Grading flag `" + name + "' is not one of `CDL', `3DLUT', or `AUX'");
    }
    h.setU32(248, word);
  }

  // Angles are stored in signed tenths, rounded, so -12.5 becomes -125.
  void angle(const Field<float>& member, const char* what, int offset) {
    if (member.set) storeI32(what, member.value, member.value * 10.0f, offset);
  }

  // Steps 53 to 61: multi-camera, ND filter, noise reduction, pan, printer
  // lights.
  void vfxAndNoiseSteps() {
    enumerated(c.MasterSlave, EnumTables::masterSlave(), "Multi-camera mode", 1124, 4);
    if (c.MulticamPartner.set && !c.MulticamPartner.value.empty()) {
      const std::string& id = c.MulticamPartner.value;
      // The identifier is packed into a single 32-bit word, so it has to be exactly four
      // characters long.
      if (id.size() == 4)
        h.setU32(1132, Kova::loadBig32(id.data()));
      else
        messages.push_back("multicam partner ID `" + id + "' cannot be encoded into U32");
    }
    if (c.NdFilterDensity.set) {
      // Density is kept in thousandths in 16 bits, so 0.6 becomes 600 and the largest value that
      // fits is 65.535.
      if (const auto density = toInteger(c.NdFilterDensity.value * 1000.0f, true, 0, 65535))
        h.setU16(906, uint16_t(*density));
      else
        outOfRange("NdFilterDensity", c.NdFilterDensity.value);
    }
    enumerated(c.NdFilterType, EnumTables::ndFilterType(), "ND filter type", 904, 2);
    if (c.NoiseReductionMode.set && !c.NoiseReductionMode.value.empty()) noiseReductionModeStep();
    if (c.NoiseReductionStrength.set) h.setF32(2524, c.NoiseReductionStrength.value);
    if (c.NoiseReductionApplied.set) h.setU32(2528, c.NoiseReductionApplied.value ? 1 : 0);
    angle(c.Pan, "Pan", 1112);
    floats(c.LookPrintLight, 292);
  }

  // "KNR-" and the algorithm's version is what decoding gives for mode 1.
  void noiseReductionModeStep() {
    const std::string& mode = c.NoiseReductionMode.value;
    // The length limit leaves at most ten digits after the prefix, so std::stoull cannot overflow,
    // and the last test keeps the version below the all-ones word. "KNR-12" stores mode 1 and
    // version 12; a text that fails any of these tests is looked up in the table instead.
    if (mode.rfind("KNR-", 0) == 0 && mode.size() <= 14 && allDigits(mode.substr(4)) &&
        std::stoull(mode.substr(4)) < 0xFFFFFFFFull) {
      h.setU32(2520, 1);
      h.setU32(2516, uint32_t(std::stoull(mode.substr(4))));
      return;
    }
    enumerated(c.NoiseReductionMode, EnumTables::noiseReductionMode(), "noise reduction mode", 2520, 4);
  }

  // Steps 62 to 83.
  void remainingSteps() {
    u16(c.Product, 780);
    copy(c.production, 1368, 32);
    enumerated(c.EncLagTypeRaw, EnumTables::rawEncoderLagType(), "raw encoder lag type", 990, 1);
    if (c.EncLagValueRaw.set) h.bytes[991] = c.EncLagValueRaw.value;
    angle(c.Roll, "Roll", 1120);
    if (c.LookSaturation.set) h.setF32(252, c.LookSaturation.value);
    copy(c.sceneName, 1280, 16);
    // Unlike the other storeU32 calls, this one truncates, so a fraction would be dropped instead
    // of rounded.
    if (c.Sharpness.set) storeU32("Sharpness", c.Sharpness.value, c.Sharpness.value, false, 192);
    if (c.shutterAngle.set) storeU32("ShutterAngle", c.shutterAngle.value, c.shutterAngle.value * 1000.0f, true, 400);
    copy(c.SoundRollName, 1868, 32);
    if (c.SmpteUuid.set && !c.SmpteUuid.value.empty()) umidStep(c.SmpteUuid.value);
    u16(c.SubProduct, 782);
    copy(c.SupVersion, 736, 24);
    copy(c.takeName, 1296, 8);
    enumerated(c.ColorGamma, EnumTables::targetColorSpace(), "target color space", 188, 4);
    angle(c.Tilt, "Tilt", 1116);
    if (c.TimeBase.set) {
      // The top bit of this word is kept as it is and the rate takes the lower 31 bits in
      // thousandths, which is why the limit is 0x7FFFFFFF. A base of 25 is stored as 25000.
      if (const auto base = toInteger(c.TimeBase.value * 1000.0f, true, 0, 0x7FFFFFFF))
        h.setU32(432, (h.u32(432) & 0x80000000u) | uint32_t(*base));
      else
        outOfRange("TimeBase", c.TimeBase.value);
    }
    if (c.WbTintCc.set) h.setF32(96, float(c.WbTintCc.value));
    if (c.DiagUsrPxlMpAct.set) h.setU32(2076, c.DiagUsrPxlMpAct.value ? 1 : 0);
    flagBit(c.Variframe, 708, 2);
    if (c.wbKelvin.set) h.setU32(92, uint32_t(c.wbKelvin.value));
    floats(c.WbFactor, 100);
  }

  // The 64 hexadecimal digits decoding makes of the UMID's 32 bytes.
  void umidStep(const std::string& text) {
    // Checking the length and digits first means the conversion below cannot throw and fills
    // exactly 32 bytes, one for each pair of digits in text order.
    if (text.size() != 64 || !allDigits(text, true)) {
      messages.push_back("SMPTE UMID `" + text + "' is not 64 hexadecimal digits");
      return;
    }
    for (int i = 0; i < 32; ++i) h.bytes[636 + i] = uint8_t(std::stoul(text.substr(size_t(2 * i), 2), nullptr, 16));
  }
};

}  // namespace

// Reads the number at the start of the text and ignores what follows it, so "12abc" gives 12. On
// failure the field keeps its value and a message is added.
void parseU32Field(const std::string& text, uint32_t& field, std::vector<std::string>& messages) {
  std::istringstream in(text);
  unsigned long long value = 0;
  in >> value;
  // Extraction into an unsigned type wraps a leading minus sign around.
  if (in.fail() || value > 0xFFFFFFFFull) {
    // Small negative numbers are accepted and stored in two's complement: "-1" wraps to 64 one
    // bits and becomes 0xFFFFFFFF. The search for a minus sign tells these apart from huge
    // positive numbers, which reach the same range but must be refused.
    const bool negative = !in.fail() && text.find('-') != std::string::npos && value > 0xFFFFFFFF00000000ull;
    if (!negative) {
      messages.push_back("could not parse string `" + text + "' as unsigned 32-bit integer");
      return;
    }
  }
  field = uint32_t(value);
}

void copyTextField(const std::string& text, uint8_t* field, int width, std::vector<std::string>& messages) {
  if (text.empty()) return;
  // A text as long as the field is refused too, because one byte must remain for the closing zero:
  // a field of 8 bytes takes at most 7 characters. Text is never cut short to fit.
  if (text.size() >= size_t(width)) {
    messages.push_back("The string `" + text + "' cannot fit into a field of " + std::to_string(width) + " bytes");
    return;
  }
  // The whole field is cleared first, so no tail of a longer earlier text remains and the new one
  // ends in zeros.
  std::memset(field, 0, size_t(width));
  std::memcpy(field, text.data(), text.size());
}

void parseCaptureDate(const std::string& text, uint32_t& date, uint32_t& time, std::vector<std::string>& messages) {
  // The pattern guarantees digits at each position read below, so std::stoi cannot throw, and the
  // two-digit parts stay within 0 to 99, as BCD bytes need.
  if (!matchesPattern(text, "dddd:dd:dd dd:dd:dd")) {
    messages.push_back("The string `" + text + "' cannot be parsed as " +
                       "a capture date in YYYY:MM:DD HH:MM:SS format [SMPTE ST 2065-4]");
    return;
  }
  const auto part = [&text](size_t at, size_t length) { return std::stoi(text.substr(at, length)); };
  // Each pair of decimal digits takes one byte: the year fills the upper half of the date word,
  // then month and day. The time starts at the top byte and leaves the lowest one zero, so
  // 12:34:56 becomes 0x12345600.
  date = uint32_t(decimalToBcd16(part(0, 4))) << 16 | uint32_t(decimalToBcd8(part(5, 2))) << 8 |
         decimalToBcd8(part(8, 2));
  time = uint32_t(decimalToBcd8(part(11, 2))) << 24 | uint32_t(decimalToBcd8(part(14, 2))) << 16 |
         uint32_t(decimalToBcd8(part(17, 2))) << 8;
}

void encodeFrameRate(const Rational& rate, uint32_t& field, const std::string& label,
                     std::vector<std::string>& messages) {
  // A negative result marks a rate that has no code in thousandths; the field then keeps its
  // value.
  const int32_t thousandths = thousandthsFromFrameRate(rate);
  if (thousandths >= 0) {
    field = uint32_t(thousandths);
    return;
  }
  // Dividing as doubles keeps a zero denominator from trapping as an integer division could; the
  // message then shows inf or nan.
  messages.push_back("The frame rate `" + numberText(double(rate.n) / double(rate.d)) +
                     "' is an unrecognized fractional " + label + " frame rate");
}

// A returned problem does not mean that the header is untouched: the values that could be stored
// have been written, and the messages name those that could not.
ErrorValue encodeRawHeader(const KovaMetadataContainer& container, KovaFileHeaderV3& header) {
  return RawHeaderEncoder(container, header).run();
}

}  // namespace Kmc
