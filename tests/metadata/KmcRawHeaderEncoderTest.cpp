/*
 * Exercises encodeRawHeader by filling container members, encoding over a header with known bytes
 * and checking the words written, the bytes left alone and the messages. Table rows go through
 * runCases, which gives each row its own container and keeps a copy of the header from before the
 * call. Unlike the decoder, which reports one problem, the encoder collects a line for each one
 * and carries on with the other fields. The last test joins both directions: decode, encode into
 * an unset header and decode again must give the same container, apart from a short list of known
 * losses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

#include "ContainerExpectations.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/xmp/KmcRawHeaderDecoder.h"
#include "metadata/xmp/KmcRawHeaderEncoder.h"
#include "metadata/xmp/KovaMetadataContainer.h"

using KovaRawMeta::KovaFileHeaderV3;
namespace Kmc {

namespace {

// NaN and the infinities have no fixed-point form. The tests use them to check that such values
// are reported rather than converted.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Gives each byte a value that depends on its offset: 3, 10, 17 and so on, modulo 256. Because 7
// is odd, 256 consecutive bytes are all different, so a field that is cleared or written at the
// wrong place stands out.
KovaFileHeaderV3 patternHeader() {
  KovaFileHeaderV3 header;
  for (int i = 0; i < KovaFileHeaderV3::kSize; ++i) header.bytes[i] = uint8_t(i * 7 + 3);
  return header;
}

// Splits the encoder's message into lines so they can be compared as a list. An empty text gives
// an empty list rather than one empty string, which is what a row without expected messages needs.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  size_t start = 0;
  // The comparison includes start == size, so a trailing newline yields a final empty entry: "a\n"
  // becomes "a" and "". A stray newline at the end of the message is therefore noticed.
  while (!text.empty() && start <= text.size()) {
    const size_t end = text.find('\n', start);
    result.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return result;
}

// The offsets whose bytes differ between two headers.
std::vector<int> changedBytes(const KovaFileHeaderV3& a, const KovaFileHeaderV3& b) {
  std::vector<int> changed;
  for (int i = 0; i < KovaFileHeaderV3::kSize; ++i)
    if (a.bytes[i] != b.bytes[i]) changed.push_back(i);
  return changed;
}

// Reads up to the first zero byte but not beyond width, so a field without a terminator does not
// run into the next one. Bytes behind the terminator are not seen; rows that care about them read
// them directly.
std::string textAt(const KovaFileHeaderV3& h, int offset, int width) {
  return std::string(reinterpret_cast<const char*>(h.bytes + offset), strnlen(reinterpret_cast<const char*>(h.bytes + offset), size_t(width)));
}

// One row: fill sets members of an empty container, and check receives the header from before and
// after encoding, so it can also require that a word kept its old value.
struct EncodeCase {
  const char* what;
  std::function<void(KovaMetadataContainer&)> fill;
  std::function<void(const KovaFileHeaderV3& before, const KovaFileHeaderV3& after)> check;
  // The expected lines in the order the encoder reports them, which is not necessarily the order
  // in which fill sets the members. An empty list means that no error is expected.
  std::vector<std::string> messages;
};

void runCases(const std::vector<EncodeCase>& cases) {
  for (const EncodeCase& test : cases) {
    SCOPED_TRACE(test.what);
    KovaMetadataContainer c;
    test.fill(c);
    const KovaFileHeaderV3 before = patternHeader();
    // The encoder edits a header in place, so it works on a copy and the untouched original
    // remains for the comparison.
    KovaFileHeaderV3 after = before;
    const Kmc::ErrorValue result = encodeRawHeader(c, after);
    // A single message is enough to make the result an error, even when other fields of the same
    // container were written.
    EXPECT_EQ(result.isError, !test.messages.empty());
    // The code stays 0 whether or not there are messages; the encoder's problems are told apart by
    // text alone.
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(lines(result.message), test.messages);
    test.check(before, after);
  }
}

// Only the given bytes may change.
std::function<void(const KovaFileHeaderV3&, const KovaFileHeaderV3&)> onlyChanged(std::vector<int> offsets) {
  // The list is captured by value because the returned function outlives this call. The check
  // works in one direction: a listed byte may change but need not, so rows that expect a certain
  // value have to read it themselves.
  return [offsets](const KovaFileHeaderV3& before, const KovaFileHeaderV3& after) {
    for (int offset : changedBytes(before, after))
      EXPECT_TRUE(std::find(offsets.begin(), offsets.end(), offset) != offsets.end()) << "byte " << offset << " changed";
  };
}

// For rows in which nothing may be written: with an empty list, any differing byte is a failure.
const auto unchanged = onlyChanged({});

}  // namespace

// Members that are not set must not touch the header. This lets the encoder update a header that
// already holds other data.
TEST(EncodeRawHeader, FreshContainerLeavesEveryByte) {
  KovaFileHeaderV3 header = patternHeader();
  const Kmc::ErrorValue result = encodeRawHeader(KovaMetadataContainer(), header);
  EXPECT_FALSE(result.isError);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(changedBytes(patternHeader(), header), std::vector<int>());
}

TEST(EncodeRawHeader, ValuesAndTheirMessages) {
  // Date and time-zone words hold decimal digits as hexadecimal ones: 2019:05:04 becomes
  // 0x20190504. The first time-zone word leaves out daylight saving: an offset of -12600 s with
  // 3600 s of DST is stored as -4:30 (0x08000430) and 1:00 (0x00000100). A signed serial wraps
  // modulo 2^32, so " -5" becomes 4294967291. Where a row expects both a written word and a
  // message, as with the unknown live grading flag, the valid part is still stored.
  std::vector<EncodeCase> cases = {
      {"windows",
       [](auto& c) {
         // Corners are inclusive, so the size is max - min + 1: 3423 - 0 + 1 = 3424 wide and 2201
         // - 0 + 1 = 2202 high. For the display window, 3151 - 272 + 1 = 2880 and 2180 - 21 + 1 =
         // 2160.
         c.dataWindow.assign({{0, 0}, {3423, 2201}});
         c.displayWindow.assign({{272, 21}, {3151, 2180}});
       },
       [](const auto&, const auto& h) {
         EXPECT_EQ(h.u32(20), 3424u); EXPECT_EQ(h.u32(24), 2202u);
         // The data window's size goes to two places: on its own at 20 and 24, and again behind
         // the origin at 52 to 64. Both copies have to agree.
         EXPECT_EQ(h.u32(52), 0u); EXPECT_EQ(h.u32(56), 0u); EXPECT_EQ(h.u32(60), 3424u); EXPECT_EQ(h.u32(64), 2202u);
         EXPECT_EQ(h.u32(36), 272u); EXPECT_EQ(h.u32(40), 21u); EXPECT_EQ(h.u32(44), 2880u); EXPECT_EQ(h.u32(48), 2160u);
       },
       {}},
      {"creator tool 7.2", [](auto& c) { c.setText(c.CreatorTool, "7.2"); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(364), 7u); }, {}},
      {"serial with a minus sign wraps", [](auto& c) { c.setBodySerialNumber(" -5"); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(368), 4294967291u); }, {}},
      {"unparsable numbers",
       [](auto& c) {
         // The serial is set before the label here but reported after it, because messages follow
         // the encoder's own sequence of fields.
         c.setText(c.CreatorTool, "abc");
         c.setBodySerialNumber("");
         c.setText(c.cameraLabel, "AB");
       },
       unchanged,
       {"could not parse string `abc' as unsigned 32-bit integer", "camera label `AB' is not a single-character label",
        "could not parse string `' as unsigned 32-bit integer"}},
      {"label with a high byte", [](auto& c) { c.setCameraLabel("\xE9"); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(376), 0xFFFFFFE9u); }, {}},
      {"model of 19 characters", [](auto& c) { c.setModel("0123456789012345678"); },
       [](const auto&, const auto& h) { EXPECT_EQ(textAt(h, 760, 20), "0123456789012345678"); EXPECT_EQ(h.u8(779), 0); },
       {}},
      {"model of 20 characters", [](auto& c) { c.setModel("01234567890123456789"); }, unchanged,
       {"The string `01234567890123456789' cannot fit into a field of 20 bytes"}},
      {"capture date", [](auto& c) { c.setCaptureDate("2019:05:04 09:07:03"); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(380), 0x20190504u); EXPECT_EQ(h.u32(384), 0x09070300u); }, {}},
      {"capture date not validated", [](auto& c) { c.setCaptureDate("2019:13:45 10:70:99"); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(380), 0x20191345u); EXPECT_EQ(h.u32(384), 0x10709900u); }, {}},
      {"capture date with dashes", [](auto& c) { c.setCaptureDate("2019-05-04 09:07:03"); }, unchanged,
       {"The string `2019-05-04 09:07:03' cannot be parsed as a capture date in YYYY:MM:DD HH:MM:SS format [SMPTE "
        "ST 2065-4]"}},
      {"rates",
       [](auto& c) {
         // Rates are stored in thousandths, rounded: 24000 / 1001 is about 23.976 and becomes
         // 23976, while 25 becomes 25000.
         c.videoCaptureRate.assign(Rational(24000, 1001));
         c.videoFrameRate.assign(Rational(25, 1));
       },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(416), 23976u); EXPECT_EQ(h.u32(420), 25000u); }, {}},
      {"unrecognised rates",
       [](auto& c) {
         // 12.5 would fit exactly as 12500, but fractional rates are accepted only when
         // recognised, so neither of these is written. The message shows the quotient, 24999 /
         // 1001 = 24.974, not the fraction.
         c.videoCaptureRate.assign(Rational(25, 2));
         c.videoFrameRate.assign(Rational(24999, 1001));
       },
       unchanged,
       {"The frame rate `12.5' is an unrecognized fractional sensor frame rate",
        "The frame rate `24.974' is an unrecognized fractional project frame rate"}},
      {"latitude south", [](auto& c) { c.latitude.assign(-33.5f); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(1084), 0u); EXPECT_EQ(h.u32(1088), 335000000u); }, {}},
      {"metric focus", [](auto& c) { c.setUnitPref("Metric"), c.SubjectDistance.assign(2.5f); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(884), 1u); EXPECT_EQ(h.u32(888), 2500u); }, {}},
      {"imperial focus at infinity", [](auto& c) { c.setUnitPref("Imperial"), c.SubjectDistance.assign(kInf); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(884), 0u); EXPECT_EQ(h.u32(888), 0xFFFFFFFFu); }, {}},
      {"unit without distance", [](auto& c) { c.setUnitPref("Metric"); },
       [](const auto& b, const auto& h) { EXPECT_EQ(h.u32(884), 1u); EXPECT_EQ(h.u32(888), b.u32(888)); }, {}},
      {"focus unit in lower case", [](auto& c) { c.setUnitPref("metric"), c.SubjectDistance.assign(1.0f); }, unchanged,
       {"focus unit `metric' is neither Imperial nor Metric"}},
      {"empty focus unit", [](auto& c) { c.setUnitPref(""), c.SubjectDistance.assign(1.0f); }, unchanged,
       {"focus unit must be specified since focus distance is set"}},
      {"Bayer pattern", [](auto& c) { c.setBayerColorOrder("GBRG"); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(316), 0x47425247u); }, {}},
      {"invalid table texts",
       [](auto& c) {
         // Texts are compared with the case of their letters: "gbrg" is refused although "GBRG" is
         // stored, as the ASCII codes 47 42 52 47. Each refused text gets its own message and does
         // not stop the next one.
         c.setBayerColorOrder("gbrg");
         c.setPevLagType("LINEAR");
         c.setNdFilterType("ND 9");
       },
       unchanged,
       {"The string value `gbrg' is not equal to any of the valid values (`BGGR'`GBRG'`GRBG'`RGGB') for color order",
        "The string value `LINEAR' is not equal to either of the valid values (`CONSTANT'`NONE') for LDS lag type",
        "The string value `ND 9' is not equal to any of the valid values (`ND 0.6 Rev A'`ND 1.2 Rev A'`ND 1.4 Rev "
        "A'`ND 1.8 Rev A'`ND 2.1 Rev A'`No filter') for ND filter type"}},
      {"live grading CDL+AUX", [](auto& c) { c.setLookLiveGrading("CDL+AUX Changed"); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(248), 0x05000000u); }, {}},
      {"live grading with an unknown flag", [](auto& c) { c.setLookLiveGrading("CDL+FOO Changed"); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(248), 0x01000000u); },
       {"Look Live Grading flag `FOO' is not one of `CDL', `3DLUT', or `AUX'"}},
      {"live grading unchanged", [](auto& c) { c.setLookLiveGrading("Unchanged"); }, unchanged, {}},
      {"live grading unrecognised", [](auto& c) { c.setLookLiveGrading("changed"); }, unchanged,
       {"Look Live Grading Flags `changed' unrecognized"}},
      {"multicam partner", [](auto& c) { c.setMulticamPartner("ABCD"); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(1132), 0x41424344u); }, {}},
      {"short multicam partner", [](auto& c) { c.setMulticamPartner("ABC"); }, unchanged,
       {"multicam partner ID `ABC' cannot be encoded into U32"}},
      {"time base keeps drop frame",
       [](auto& c) {
         TimecodeRecord tc;
         // The top bit and the time base share the word at 432. Writing the rate of 25 * 1000 =
         // 25000 (0x61A8) must leave the bit in place, which gives 0x800061A8.
         tc.words[2] = 0x80000000;
         c.timecode.assign(tc);
         c.TimeBase.assign(25.0f);
       },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(432), 0x800061A8u); }, {}},
      {"timecode frame count wins over image counter",
       [](auto& c) {
         TimecodeRecord tc;
         // Both this word and imageCounter aim at offset 428. The timecode has to win, so 77 is
         // expected there and not 5.
         tc.words[1] = 77;
         c.timecode.assign(tc);
         c.imageCounter.assign(5);
       },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(428), 77u); }, {}},
      {"combined comment", [](auto& c) { c.setCameraOperator("Ann"), c.setUserInfo2("x"), c.setLocation(""); },
       [](const auto&, const auto& h) { EXPECT_EQ(textAt(h, 1432, 256), "Operator:Ann;UserInfo2:x"); }, {}},
      {"recorder", [](auto& c) {
         // The three parts share one 32-byte text field, joined by semicolons. With a make the
         // encoder does not recognise, as in the next row, the field is left alone without a
         // message.
         c.setRecorderMake("Codex Digital"), c.setRecorderSerialNumber("1234"), c.setRecorderFirmwareVersion("5.SIM2.0");
       },
       [](const auto&, const auto& h) { EXPECT_EQ(textAt(h, 676, 32), "Codex Digital;1234;5.SIM2.0"); }, {}},
      {"other recorder make", [](auto& c) { c.setRecorderMake("Other"), c.setRecorderSerialNumber("1"); }, unchanged,
       {}},
      {"storage serial as hexadecimal", [](auto& c) { c.setStorageSerialNumber("0123456789abcdef"); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(616), 0x89ABCDEFu); EXPECT_EQ(h.u32(620), 0x01234567u); }, {}},
      {"storage serial as text", [](auto& c) { c.setStorageSerialNumber("SN-42"); },
       [](const auto&, const auto& h) { EXPECT_EQ(textAt(h, 584, 32), "SN-42"); }, {}},
      {"time zone", [](auto& c) { c.utcOffset.assign(-12600.0f), c.Dst.assign(3600.0f); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u32(388), 0x08000430u); EXPECT_EQ(h.u32(392), 0x00000100u); }, {}},
      {"time zone half given", [](auto& c) { c.Dst.assign(0.0f); }, unchanged,
       {"UTC offset is invalid and DST offset is valid but both must be supplied to construct KOVARAW timezone info"}},
      {"UUID", [](auto& c) { c.setKovaUuid("00112233-4455-6677-8899-AABBCCDDeeff"); },
       [](const auto&, const auto& h) {
         // Bytes follow the order of the digits in the text, with no swapping of the first groups,
         // and lower-case digits are accepted. A UUID that is one digit short is skipped silently,
         // as the row below shows.
         const uint8_t want[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                   0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
         EXPECT_EQ(std::memcmp(h.bytes + 720, want, 16), 0);
       },
       {}},
      {"malformed UUID", [](auto& c) { c.setKovaUuid("00112233-4455-6677-8899-AABBCCDDEEF"); }, unchanged, {}},
      {"lens", [](auto& c) { c.setLensMake("Cooke"), c.setLensModel("Prime 32"), c.setLensSerialNumber("0042"); },
       [](const auto&, const auto& h) { EXPECT_EQ(textAt(h, 920, 32), "Cooke Prime 32"); EXPECT_EQ(h.u32(896), 42u); },
       {}},
      {"lens serial that is not a number", [](auto& c) { c.setLensSerialNumber("42a"); }, unchanged, {}},
      {"lens serial beyond 32 bits", [](auto& c) { c.setLensSerialNumber("99999999999999999999"); }, unchanged,
       {"lens serial number `99999999999999999999' is too large for its header field"}},
      {"decoder texts of master/slave and noise reduction",
       [](auto& c) { c.setMasterSlave("SLAVE"), c.setNoiseReductionMode("KNR-3"); },
       [](const auto&, const auto& h) {
         // "KNR-3" is split over two words: 1 at 2520 switches noise reduction on and 3 at 2516
         // holds the version. The decoder needs both, since it reports an error when the switch is
         // on and the version is unset.
         EXPECT_EQ(h.u32(1124), 2u); EXPECT_EQ(h.u32(2520), 1u); EXPECT_EQ(h.u32(2516), 3u);
       },
       {}},
      {"other writers' texts", [](auto& c) { c.setMasterSlave("Independent"), c.setNoiseReductionMode("OFF"); },
       [](const auto& b, const auto& h) {
         // "OFF" clears the switch at 2520 but leaves the version word at 2516 as it was, hence
         // the comparison with the header from before.
         EXPECT_EQ(h.u32(1124), 0u); EXPECT_EQ(h.u32(2520), 0u); EXPECT_EQ(h.u32(2516), b.u32(2516));
       },
       {}},
      {"lag values unscaled", [](auto& c) { c.EncLagValueRaw.assign(7), c.PevLagValue.assign(5); },
       [](const auto&, const auto& h) { EXPECT_EQ(h.u8(991), 7); EXPECT_EQ(h.u8(989), 5); }, {}},
      {"fixed point rounds", [](auto& c) {
         // Each field has its own scale: the iris and the shutter angle count thousandths, the
         // exposure time millionths. 2.8f lies slightly below 2.8, so cutting off the fraction
         // would give 2799 where rounding gives 2800.
         c.LensLinearIris.assign(2.8f), c.ExposureTime.assign(0.020833f), c.shutterAngle.assign(172.8f);
         // Pan and tilt count tenths, so 0.7 becomes 7 and -1.0 becomes -10.
         c.Pan.assign(-1.0f), c.Tilt.assign(0.7f), c.NdFilterDensity.assign(1.2f), c.FocalLength.assign(35.0f);
       },
       [](const auto&, const auto& h) {
         EXPECT_EQ(h.u32(900), 2800u); EXPECT_EQ(h.u32(396), 20833u); EXPECT_EQ(h.u32(400), 172800u);
         // A negative angle is stored in two's complement, so the expected -10 is converted to
         // unsigned before it is compared with the word.
         EXPECT_EQ(h.u32(1112), uint32_t(-10)); EXPECT_EQ(h.u32(1116), 7u); EXPECT_EQ(h.u16(906), 1200);
         EXPECT_EQ(h.u32(892), 35000u);
       },
       {}},
      {"flags into an unset word", [](auto& c) { c.Variframe.assign(true); },
       [](const auto& b, const auto& h) { EXPECT_EQ(h.u32(708), b.u32(708) | 2u); }, {}},
  };
  runCases(cases);
}

// Values that cannot be stored: each gives a message and leaves its field.
TEST(EncodeRawHeader, UnstorableValuesLeaveTheirFields) {
  // Longer than the largest text field tried here, at 256 bytes; its first 32 characters are used
  // again below for a 32-byte field.
  const std::string longText(300, 'x');
  std::vector<EncodeCase> cases;
  const struct {
    const char* name;
    // A pointer to member lets one loop handle all the scaled fields. The name beside it has to
    // match the encoder's message, which differs from the member's name for latitude, longitude
    // and shutterAngle.
    Field<float> KovaMetadataContainer::*member;
    // Marks the fields that can store a sign, for which -5 is a valid value and not an error.
    bool takesNegative;
  } scaled[] = {{"LensLinearIris", &KovaMetadataContainer::LensLinearIris, false},
                {"ExposureTime", &KovaMetadataContainer::ExposureTime, false},
                {"FocalLength", &KovaMetadataContainer::FocalLength, false},
                {"ISOSpeed", &KovaMetadataContainer::ISOSpeed, false},
                {"GPSLatitude", &KovaMetadataContainer::latitude, true},
                {"GPSLongitude", &KovaMetadataContainer::longitude, true},
                {"Pan", &KovaMetadataContainer::Pan, true},
                {"Roll", &KovaMetadataContainer::Roll, true},
                {"Tilt", &KovaMetadataContainer::Tilt, true},
                {"Sharpness", &KovaMetadataContainer::Sharpness, false},
                {"ShutterAngle", &KovaMetadataContainer::shutterAngle, false},
                {"TimeBase", &KovaMetadataContainer::TimeBase, false},
                {"NdFilterDensity", &KovaMetadataContainer::NdFilterDensity, false}};
  for (const auto& field : scaled) {
    // Covers NaN, both infinities, a negative number and a finite value far too large for a 32-bit
    // word. With 13 fields, 5 of them signed, this makes 13 * 5 - 5 = 60 rows.
    for (float value : {kNan, kInf, -kInf, -5.0f, 3e38f}) {
      // NaN is unequal to everything, so this comparison does not skip it by accident.
      if (value == -5.0f && field.takesNegative) continue;
      // Stream formatting gives the short form the messages use, such as "-5" and "3e+38";
      // std::to_string would print "-5.000000".
      std::ostringstream text;
      text << value;
      // The lambda takes field and value by copy because it runs later, in runCases, when the loop
      // variables no longer exist.
      cases.push_back({field.name, [field, value](auto& c) { (c.*field.member).assign(value); }, unchanged,
                       {std::string(field.name) + " `" + text.str() + "' is out of range for its header field"}});
    }
  }
  cases.push_back({"windows", [](auto& c) {
                     // The NaN in max.x spoils the width, 1e20 the height and -2 the left edge.
                     // The top edge of 0 is still valid, so the four bytes at 56 may change: each
                     // part of a window is judged separately.
                     c.dataWindow.assign({{-2, 0}, {kNan, 1e20f}});
                   },
                   onlyChanged({56, 57, 58, 59}),
                   {"DataWindow width `nan' is out of range for its header field",
                    "DataWindow height `1e+20' is out of range for its header field",
                    "DataWindow left `-2' is out of range for its header field"}});
  // The unit is written even though the distance is refused, so the word at 884 may change. This
  // differs from an unknown unit text, which blocks both words.
  cases.push_back({"distance", [](auto& c) { c.setUnitPref("Metric"), c.SubjectDistance.assign(-1.0f); },
                   onlyChanged({884, 885, 886, 887}), {"SubjectDistance `-1' is out of range for its header field"}});
  // 400000 seconds are about 111 hours, more than the two hour digits can hold. Since the two
  // offsets are stored together, one message names both and neither word is written.
  cases.push_back({"time zone beyond 99 hours", [](auto& c) { c.utcOffset.assign(4e5f), c.Dst.assign(kNan); }, unchanged,
                   {"UTC offset `400000' and DST offset `nan' cannot be stored as KOVARAW timezone info"}});
  cases.push_back({"long and empty texts",
                   [&longText](auto& c) {
                     // Capturing by reference is fine here because the rows run before longText
                     // goes out of scope.
                     c.setComment(longText.c_str());
                     // An empty text is not an error: the reel name field keeps its bytes and no
                     // message is expected.
                     c.setReelName("");
                     // Exactly 16 characters do not fit into 16 bytes, because one byte is
                     // reserved for the terminating zero.
                     c.setSceneName("0123456789abcdef");
                     c.setSmpteUuid("12");
                     // Set last but reported second, since the messages follow the encoder's
                     // sequence. The 32 characters fail for the same reason as the scene name: the
                     // field holds at most 31 and the terminator.
                     c.frameLineFile1.lines[0].name.assign(longText.substr(0, 32));
                   },
                   unchanged,
                   {"The string `" + longText + "' cannot fit into a field of 256 bytes",
                    "The string `" + longText.substr(0, 32) + "' cannot fit into a field of 32 bytes",
                    "The string `0123456789abcdef' cannot fit into a field of 16 bytes",
                    "SMPTE UMID `12' is not 64 hexadecimal digits"}});
  runCases(cases);
}

// Decoding, encoding into an unset header and decoding again gives the same
// container, except for what the header cannot carry back.
TEST(EncodeRawHeader, DecodeEncodeDecodeIsTheIdentity) {
  // One known loss of the round trip. Where align states the difference it expects, a loss that no
  // longer occurs fails the test and its entry can be removed.
  struct OneWay {
    const char* why;
    // After its checks, align copies the member from the first container into the second, so the
    // comparison of whole containers covers everything else.
    std::function<void(KovaMetadataContainer& first, KovaMetadataContainer& second)> align;
  };
  const OneWay oneWay[] = {
      {"the camera ID word is not encoded, so no identifier is derived",
       [](auto& a, auto& b) { EXPECT_FALSE(b.cameraIdentifier.set); b.cameraIdentifier = a.cameraIdentifier; }},
      {"the lens text is rebuilt from make and model with single blanks",
       [](auto& a, auto& b) { EXPECT_EQ(b.lensType.value, "Cooke Prime 32"); b.lensType = a.lensType; }},
      {"the camera position has no encoding step",
       [](auto& a, auto& b) { EXPECT_FALSE(b.cameraPosition.set); b.cameraPosition = a.cameraPosition; }},
      {"a frame line with a name but no geometry has no kind, so its record type is not written",
       [](auto& a, auto& b) {
         // The name is dropped along with the record type: a line without a type is not decoded.
         // The whole line is then taken over from the first container.
         EXPECT_FALSE(b.frameLineFile2.lines[0].name.set);
         b.frameLineFile2.lines[0] = a.frameLineFile2.lines[0];
       }},
  };
  for (const char* name : {"full", "derived"}) {
    SCOPED_TRACE(name);
    KovaMetadataContainer first;
    ASSERT_FALSE(decodeRawHeader(first, ContainerHeaders::get().header(name), 5).isError);
    // An unset header is needed here, not the byte pattern. Fields the encoder skips would
    // otherwise decode from arbitrary bytes and show up as members the first container does not
    // have.
    KovaFileHeaderV3 encoded = unsetHeader();
    const Kmc::ErrorValue encodeResult = encodeRawHeader(first, encoded);
    EXPECT_FALSE(encodeResult.isError) << encodeResult.message;
    KovaMetadataContainer second;
    // Takes the same selector as the first decoding; the primaries depend on it, and the encoded
    // header is not asked for it.
    const Kmc::ErrorValue decodeResult = decodeRawHeader(second, encoded, 5);
    if (std::string(name) == "derived") {
      // Nothing stores the camera type and serial range the model came from:
      // the stored model text decodes to the same container.
      EXPECT_FALSE(decodeResult.isError) << decodeResult.message;
      second.cameraIdentifier = first.cameraIdentifier;
      EXPECT_TRUE(first == second);
      // The list of losses and the checks below are written for "full", for instance its lens
      // text, so "derived" ends here.
      continue;
    }
    EXPECT_FALSE(decodeResult.isError) << decodeResult.message;
    for (const OneWay& field : oneWay) {
      SCOPED_TRACE(field.why);
      field.align(first, second);
    }
    EXPECT_TRUE(first == second);
    // The members the comparison leaves out.
    EXPECT_EQ(second.LookLiveGrading.value, first.LookLiveGrading.value);
    // These are compared one by one because operator== does not look at them; without these lines,
    // losing one in the round trip would go unnoticed.
    EXPECT_EQ(second.NoiseReductionMode.value, first.NoiseReductionMode.value);
    EXPECT_EQ(second.NoiseReductionStrength.value, first.NoiseReductionStrength.value);
    EXPECT_EQ(second.NoiseReductionApplied.value, first.NoiseReductionApplied.value);
    // Compares with the independently stored expectations as well. Two decodings that are wrong in
    // the same way would equal each other but fail here.
    expectMembers(second, ContainerHeaders::get().expected("full"));
  }
}

}  // namespace Kmc
