/*
 * Tests how a core writes and reads metadata atoms, the keyed byte blocks that carry a look:
 * parameters, CDL, 3D LUTs, notes and the target colour space. The fixture fetches an atom from
 * the core and has a Python tool decode it into name=value lines; the same tool crafts atoms for
 * the core to read. Reader and writer are thus checked against a second implementation, not just
 * against each other. The refusal tests compare the serialised look before and after, so a
 * rejected atom must leave no trace. Tests that need master atoms set another target first,
 * because these are empty for Rec. 1886.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ReportCapture.h"
#include "base/Md5.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/maths/cicByteOrder.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

using namespace CameraImageCore;

namespace {

using Fields = std::map<std::string, std::string>;

constexpr const char* kVideoParam = "com.kova.camera.look.video_param";
constexpr const char* kV2 = "com.kova.camera.look.video_param_v2";
constexpr const char* kV2Long = "com.kova.camera.look.video_param_with_target_colorspace";
constexpr const char* kCdl = "com.apple.proapps.color.asc-cdl";
constexpr const char* kLut = "com.kova.camera.look.lut3d";
constexpr const char* kLutMaster = "com.kova.camera.look.lut3d.master";
constexpr const char* kCdlLut = "com.kova.camera.look.lut3d_with_cdl";
constexpr const char* kCdlLutMaster = "com.kova.camera.look.lut3d_with_cdl.master";
constexpr const char* kInfo = "com.kova.camera.look.information";
constexpr const char* kRaw = "com.kova.kovaraw.lut3d";
constexpr const char* kP3D65 = "com.apple.proapps.colorspace.p3.d65.gamma26";

// The macro must expand to a string literal, as it is joined to the file name at compile time.
std::string tool() { return LUMORA_TEST_DATA_DIR "/atom_tool.py"; }

class MetaDataAtomTest : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on with a core that
  // did not start.
  void SetUp() override { ASSERT_TRUE(core.isInitialised()); }

  // Follows the protocol of a caller: ask for the size, allocate, then fetch. The 0xAB fill makes
  // bytes that the core leaves unwritten differ from zero, so they show up in comparisons and in
  // the padding check. ASSERT macros need a void function, hence EXPECT here.
  std::vector<uint8_t> atom(const char* key) {
    unsigned size = 0;
    EXPECT_EQ(core.getMetaDataAtomSize(key, size), 0) << key;
    std::vector<uint8_t> bytes(size, 0xAB);
    EXPECT_EQ(core.getMetaDataAtom(key, bytes.data()), 0) << key;
    return bytes;
  }

  // Hands back the core's code unchecked, because many callers expect a refusal.
  int set(const char* key, const std::vector<uint8_t>& bytes) {
    return core.setMetaDataAtom(key, bytes.data(), static_cast<unsigned>(bytes.size()));
  }

  // Everything a look holds, as the core writes it into a look file.
  std::vector<uint8_t> look() {
    // Both calls must get the same flag, since the buffer is sized by the first and filled by the
    // second.
    unsigned size = 0;
    EXPECT_EQ(core.getLookDataSize(true, size), 0);
    std::vector<uint8_t> bytes(size);
    EXPECT_EQ(core.writeLookFile(bytes.data(), true), 0);
    return bytes;
  }

  // Passes the bytes to the tool through a file and splits its output into a map. Each line is cut
  // at its first '=', so a value may contain another one; lines without any are ignored. A field
  // the tool did not print reads as an empty string in the callers and fails their comparison
  // there.
  Fields parse(const char* kind, const std::vector<uint8_t>& bytes) {
    const std::string file = folder_.file("parsed.bin");
    // The stream is a temporary that dies at the end of this statement, so the file is flushed and
    // closed before the tool opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string text;
    EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), tool(), "parse", kind, file}, &text), 0);
    Fields fields;
    size_t start = 0;
    while (start < text.size()) {
      // If the last line has no newline, end is npos: substr then stops at the end of the text,
      // and start is set to the text size to leave the loop.
      const size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end - start);
      const size_t eq = line.find('=');
      if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
      start = end == std::string::npos ? text.size() : end + 1;
    }
    return fields;
  }

  // Builds an atom from name=value arguments, so the reader meets bytes that the core did not
  // write itself. Each call reuses the same file, which is why the result is read into memory
  // before returning.
  std::vector<uint8_t> craft(const char* kind, const std::vector<std::string>& fields) {
    const std::string file = folder_.file("crafted.bin");
    std::vector<std::string> command = {TestSupport::pythonInterpreter(), tool(), "craft", kind, file};
    command.insert(command.end(), fields.begin(), fields.end());
    EXPECT_EQ(TestSupport::runProgram(command), 0);
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  double value(int id) {
    double v = -1;
    EXPECT_EQ(core.getParameter(id, v), 0);
    return v;
  }

  NoCamImageCore core{1, 3};
  TestSupport::TemporaryFolder folder_{"lumora-atoms"};
  ReportCapture reports_;
};

// The parameters are set to numbers that float32 holds exactly, so the decoded text can be
// compared as a string. The list also pins the order of the values: knee is first, blue saturation
// ninth. The size 44 is 4 bytes ahead of the values plus ten values of 4 bytes.
TEST_F(MetaDataAtomTest, WrittenAtomsParseWithAnIndependentDecoder) {
  ASSERT_EQ(core.setParameter(ParameterId::kKnee, 0.25), 0);
  ASSERT_EQ(core.setParameter(ParameterId::kSaturationBlue, 1.5), 0);
  ASSERT_EQ(core.setParameter(ParameterId::kCdlSlopeGreen, 1.25), 0);
  ASSERT_EQ(core.setParameter(ParameterId::kVideoPedestalBlue, 0.125), 0);

  Fields v1 = parse("video_param", atom(kVideoParam));
  EXPECT_EQ(v1["size"], "44");
  EXPECT_EQ(v1["version"], "1");
  EXPECT_EQ(v1["values"], "0.25,0.5,1.0,1.0,1.0,1.0,1.0,1.0,1.5,1.0");

  // Saturation leads the CDL values, followed by three slopes, three offsets and three powers; the
  // green slope is therefore the third number.
  Fields cdl = parse("cdl", atom(kCdl));
  EXPECT_EQ(cdl["size"], "44");
  EXPECT_EQ(cdl["values"], "1.0,1.0,1.25,1.0,0.0,0.0,0.0,1.0,1.0,1.0");

  // The 19 values start at byte 8 and take 76 bytes, which leaves 40 for the 36-character name.
  // The P3 name below has 43 characters and gets 48, so that atom grows to 132 bytes. The size
  // thus depends on the target and has to be asked for again after a change.
  Fields v2 = parse("v2", atom(kV2));
  EXPECT_EQ(v2["size"], "124");
  EXPECT_EQ(v2["size_field"], "124");
  EXPECT_EQ(v2["version"], "2");
  EXPECT_EQ(v2["name"], "com.apple.proapps.colorspace.rec1886");
  EXPECT_EQ(v2["padding_zero"], "1");
  EXPECT_EQ(v2["values"].substr(v2["values"].rfind(',') + 1), "0.125");

  ASSERT_EQ(core.lookFile().setTargetColorSpace(ColorSpaceIndex::kP3D65Gamma26), 0);
  Fields p3 = parse("v2", atom(kV2Long));
  EXPECT_EQ(p3["size"], "132");
  EXPECT_EQ(p3["name"], kP3D65);

  core.lookFile().setLookNote("hello", 5);
  core.lookFile().setLutFileName("look.kvl", 8);
  Fields info = parse("info", atom(kInfo));
  EXPECT_EQ(info["size"], "84");
  EXPECT_EQ(info["version"], "2");
  EXPECT_EQ(info["note"], "hello");
  EXPECT_EQ(info["name"], "look.kvl");

  Fields lut = parse("lut", atom(kLutMaster));
  EXPECT_EQ(lut["maker"], "KVLF");
  EXPECT_EQ(lut["mesh"], "33");
  EXPECT_EQ(lut["scale"], "65535");
  EXPECT_EQ(lut["name"], kP3D65);
  EXPECT_EQ(lut["header"], "72");
  EXPECT_EQ(lut["total_ok"], "1");
}

// The numbers fit together: the LUT block starts at 192 and holds 14 bytes plus 33 * 33 * 33
// points of three 16-bit samples, 215636 in all, so it ends at 215828, where the design block
// begins. Its 148 bytes end at 215976, the size of the atom. A note offset of 4294967295
// (0xFFFFFFFF) goes with a look that has no note.
TEST_F(MetaDataAtomTest, RawAtomLayoutAndDigest) {
  std::vector<uint8_t> raw = atom(kRaw);
  ASSERT_EQ(raw.size(), 215976u);
  Fields f = parse("raw", raw);
  EXPECT_EQ(f["magic"], "KOVLUT3D");
  EXPECT_EQ(f["md5_ok"], "1");
  EXPECT_EQ(f["colorspace"], "rec1886");
  EXPECT_EQ(f["lut_size"], "215636");
  EXPECT_EQ(f["design_offset"], "215828");
  EXPECT_EQ(f["design_size"], "148");
  EXPECT_EQ(f["note_offset"], "4294967295");
  EXPECT_EQ(f["key"], "com.kova.lmr.video_param");
  EXPECT_EQ(f["record_size"], "84");
  // The digest our writer stores is OpenSSL's MD5 of bytes 36 to the end.
  std::string stored;
  // The digest fills bytes 20 to 35. Nothing before byte 36 enters the sum, so the digest does not
  // cover itself.
  for (int i = 20; i < 36; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", raw[i]);
    stored += hex;
  }
  EXPECT_EQ(Md5::hexDigest(raw.data() + 36, raw.size() - 36), stored);
}

TEST_F(MetaDataAtomTest, CraftedAtomsAreReadWithTheirValues) {
  EXPECT_EQ(set(kVideoParam, craft("video_param", {"values=0.75,0.25,1.5,0.5,1,1,1,1,2,0"})), 0);
  EXPECT_DOUBLE_EQ(value(ParameterId::kKnee), 0.75);
  EXPECT_DOUBLE_EQ(value(ParameterId::kBlackGamma), 0.25);
  EXPECT_DOUBLE_EQ(value(ParameterId::kVideoGamma), 1.5);
  EXPECT_DOUBLE_EQ(value(ParameterId::kSaturationMagenta), 0.0);

  // A slope outside its range is reported and skipped; the others are set.
  EXPECT_EQ(set(kCdl, craft("cdl", {"values=0.5,9.0,1.5,1.5,0.125,0,0,1,1,2"})), 0);
  // The red slope of 9.0 is dropped and the parameter keeps 1.0, while the call still returns 0. A
  // NaN or infinite knee in the video parameter atoms is treated differently: there the whole atom
  // is refused.
  EXPECT_DOUBLE_EQ(value(ParameterId::kCdlSlopeRed), 1.0);
  EXPECT_DOUBLE_EQ(value(ParameterId::kCdlSlopeGreen), 1.5);
  EXPECT_DOUBLE_EQ(value(ParameterId::kCdlOffsetRed), 0.125);
  EXPECT_DOUBLE_EQ(value(ParameterId::kCdlPowerBlue), 2.0);
  EXPECT_DOUBLE_EQ(value(ParameterId::kCdlSaturation), 0.5);

  // A version 1 V2 atom sets only the first ten values.
  EXPECT_EQ(set(kV2, craft("v2", {"version=1", std::string("colorspace=") + kP3D65,
                                  "values=0.5,0.5,1,1,1,1,1,1,1,1.25,2,2,2,2,2,2,0.1,0.1,0.1"})),
            0);
  EXPECT_EQ(core.targetColorSpace(), core.colorSpace(ColorSpaceIndex::kP3D65Gamma26));
  // The tenth value, 1.25, still arrives. The eleventh, a red slope of 2, does not, so that
  // parameter stays at 1.0.
  EXPECT_DOUBLE_EQ(value(ParameterId::kSaturationMagenta), 1.25);
  EXPECT_DOUBLE_EQ(value(ParameterId::kVideoSlopeRed), 1.0);

  EXPECT_EQ(set(kInfo, craft("info", {"name=grade.kvl", "note=hello"})), 0);
  EXPECT_STREQ(core.lookFile().lutFileName(), "grade.kvl");
  EXPECT_STREQ(core.lookFile().lookNote(), "hello");
  EXPECT_EQ(core.lookFile().lookNoteLength(), 5u);

  // Reading a LUT atom does two things: its samples become the user 3D LUT, and the target moves
  // to the colour space it names.
  EXPECT_EQ(set(kLut, craft("lut", {"colorspace=com.apple.proapps.colorspace.rec2020.d65.gamma24"})), 0);
  EXPECT_TRUE(core.hasUser3DLut());
  EXPECT_EQ(core.targetColorSpace(), core.colorSpace(ColorSpaceIndex::kRec2020Gamma24));
}

// A raw atom can bring a look in two ways. In the first half its design block holds foreign data
// under another key, and the samples become the user 3D LUT. The second half sends an atom crafted
// from parameter values, and these arrive as parameters.
TEST_F(MetaDataAtomTest, CraftedRawAtomsInBothModes) {
  // A user 3D LUT of 17 points, planar, full scale 4095 and a 5-byte note.
  std::vector<uint8_t> raw = craft("raw", {"mesh=17", "scale=4095", "layout=1", "note=hello",
                                           "name=x.kvl", "colorspace=rec2100.d65.pq", "feature=3",
                                           "design=abc", "key=com.example.key"});
  ASSERT_EQ(set(kRaw, raw), 0);
  int fullScale = 0;
  int n = 0;
  int planar = 0;
  core.getUser3DLutInfo(fullScale, n, planar);
  EXPECT_EQ(n, 17);
  EXPECT_EQ(fullScale, 4095);
  EXPECT_NE(planar, 0);
  EXPECT_EQ(core.targetColorSpace(), core.colorSpace(ColorSpaceIndex::kRec2100Pq));
  EXPECT_STREQ(core.lookFile().lutFileName(), "x.kvl");
  EXPECT_EQ(core.lookFile().lookFeature(), 3);
  // The note comes back with its own length, not the padded block's.
  EXPECT_EQ(core.lookFile().lookNoteLength(), 5u);
  EXPECT_EQ(core.getLutDesignDataSize(), 3u);
  EXPECT_EQ(std::memcmp(core.getLutDesignData(), "abc", 3), 0);

  // Written again, it has the same blocks.
  Fields again = parse("raw", atom(kRaw));
  EXPECT_EQ(again["md5_ok"], "1");
  EXPECT_EQ(again["mesh"], "17");
  EXPECT_EQ(again["layout"], "1");
  // 17 * 17 * 17 points of three 16-bit samples are 29478 bytes, with 14 bytes ahead of them.
  EXPECT_EQ(again["lut_size"], "29492");
  EXPECT_EQ(again["note"], "hello");
  EXPECT_EQ(again["note_size"], "8");
  EXPECT_EQ(again["design"], "abc");
  EXPECT_EQ(again["key"], "com.example.key");
  EXPECT_EQ(again["colorspace"], "rec2100.d65.pq");

  ASSERT_EQ(core.clearUser3DLut(NodeId::kLookLut), 0);
  ASSERT_EQ(set(kRaw, craft("raw", {"values=0.25,0.75,1.5,0.5,1,1,1,1,1,1,1,1,1,1,1,1,0,0,0.2"})), 0);
  EXPECT_DOUBLE_EQ(value(ParameterId::kKnee), 0.25);
  // The atom stores float32, so what comes back is 0.2f widened to double, which differs from 0.2.
  // The knee of 0.25 is exact in both.
  EXPECT_DOUBLE_EQ(value(ParameterId::kVideoPedestalBlue), 0.2f);
  EXPECT_EQ(core.targetColorSpace(), core.colorSpace(ColorSpaceIndex::kRec1886));
}

// Three atoms are sent but five are compared. The video_param and CDL atoms of the second core are
// built from what the other three brought, so their bytes show whether the parameters arrived. The
// gamma of 1.25 is exact in float32 and loses nothing on the way.
TEST_F(MetaDataAtomTest, AtomsRoundTripBetweenCores) {
  ASSERT_EQ(core.lookFile().setTargetColorSpace(ColorSpaceIndex::kRec2100Hlg), 0);
  ASSERT_EQ(core.setParameter(ParameterId::kVideoGammaGreen, 1.25), 0);
  core.lookFile().setLookNote("one note", 8);
  const std::vector<uint8_t> raw = atom(kRaw);
  const std::vector<uint8_t> v2 = atom(kV2);
  const std::vector<uint8_t> info = atom(kInfo);

  NoCamImageCore other(1, 3);
  ASSERT_EQ(other.setMetaDataAtom(kRaw, raw.data(), static_cast<unsigned>(raw.size())), 0);
  ASSERT_EQ(other.setMetaDataAtom(kV2, v2.data(), static_cast<unsigned>(v2.size())), 0);
  ASSERT_EQ(other.setMetaDataAtom(kInfo, info.data(), static_cast<unsigned>(info.size())), 0);
  for (const char* key : {kRaw, kV2, kInfo, kVideoParam, kCdl}) {
    unsigned size = 0;
    ASSERT_EQ(other.getMetaDataAtomSize(key, size), 0);
    std::vector<uint8_t> bytes(size);
    ASSERT_EQ(other.getMetaDataAtom(key, bytes.data()), 0);
    EXPECT_EQ(bytes, atom(key)) << key;
  }
}

// A handler writes no byte past the size it announces: the caller's buffer
// has that size.
TEST_F(MetaDataAtomTest, EveryAtomStaysWithinItsAnnouncedSize) {
  ASSERT_EQ(core.lookFile().setTargetColorSpace(ColorSpaceIndex::kP3D65Gamma26), 0);
  core.lookFile().setLookNote("a note", 6);
  for (const char* key : {kRaw, kV2, kV2Long, kInfo, kVideoParam, kCdl}) {
    unsigned size = 0;
    ASSERT_EQ(core.getMetaDataAtomSize(key, size), 0) << key;
    // The 64 extra bytes are unknown to the core, so one that no longer holds 0xAB was written
    // past the announced size.
    std::vector<uint8_t> bytes(size + 64, 0xAB);
    ASSERT_EQ(core.getMetaDataAtom(key, bytes.data()), 0) << key;
    EXPECT_TRUE(std::all_of(bytes.begin() + size, bytes.end(), [](uint8_t b) { return b == 0xAB; })) << key;
  }
}

// For the Rec. 1886 target a master atom reports size 0 with a success code, and fetching it is
// refused with 3. A caller has to look at the size as well as the code. With a P3 target the
// master atoms hold the look for P3, while the plain ones still carry the Rec. 1886 name and come
// from nodes of their own.
TEST_F(MetaDataAtomTest, MasterAtomsFollowTheTarget) {
  // Starts at 1, so a size the core did not write cannot pass for the expected 0.
  unsigned size = 1;
  EXPECT_EQ(core.getMetaDataAtomSize(kLutMaster, size), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(core.getMetaDataAtomSize(kCdlLutMaster, size), 0);
  EXPECT_EQ(size, 0u);
  std::vector<uint8_t> buffer(300000);
  EXPECT_EQ(core.getMetaDataAtom(kLutMaster, buffer.data()), 3);

  ASSERT_EQ(core.lookFile().setTargetColorSpace(ColorSpaceIndex::kP3D65Gamma26), 0);
  ASSERT_EQ(core.setParameter(ParameterId::kVideoSaturation, 1.5), 0);
  const int n = 33;
  struct Case {
    const char* key;
    int node;
    const char* name;
  } cases[] = {{kLutMaster, NodeId::kLookLut, kP3D65},
               {kLut, NodeId::kLookLutRec709, "com.apple.proapps.colorspace.rec1886"},
               {kCdlLutMaster, NodeId::kFullLookLut, kP3D65},
               {kCdlLut, NodeId::kFullLookLutRec709, "com.apple.proapps.colorspace.rec1886"}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = atom(c.key);
    Fields f = parse("lut", bytes);
    EXPECT_EQ(f["name"], c.name) << c.key;
    std::vector<uint16_t> expected(3 * n * n * n);
    ASSERT_EQ(core.get3DLut16(c.node, n, expected.data(), 0, 65535), 0);
    // The samples follow the header as big-endian 16-bit values. The header length is taken from
    // the atom, not assumed, and the last of the 3 * 33 * 33 * 33 = 107811 samples lies 2 * 107810
    // bytes after the first. Comparing both ends with a LUT taken straight from the node catches a
    // shifted start or a wrong length.
    const unsigned header = std::stoul(f["header"]);
    uint16_t first = 0;
    uint16_t last = 0;
    readBE16(bytes.data() + header, first);
    readBE16(bytes.data() + header + 2 * (expected.size() - 1), last);
    EXPECT_EQ(first, expected.front()) << c.key;
    EXPECT_EQ(last, expected.back()) << c.key;
  }
  // Reading the master atom of a P3-D65 look keeps the core on P3-D65.
  const std::vector<uint8_t> master = atom(kLutMaster);
  NoCamImageCore other(1, 3);
  ASSERT_EQ(other.setMetaDataAtom(kLutMaster, master.data(), static_cast<unsigned>(master.size())), 0);
  EXPECT_EQ(other.targetColorSpace(), other.colorSpace(ColorSpaceIndex::kP3D65Gamma26));
}

// For a PQ or HLG target the Rec. 709 companions carry the fixed legacy look:
// stored clips rely on it, so the look's own edits do not reach them.
TEST_F(MetaDataAtomTest, HdrCompanionsCarryTheLegacyLook) {
  ASSERT_EQ(core.lookFile().setTargetColorSpace(ColorSpaceIndex::kRec2100Pq), 0);
  // Both atoms are taken before the edit. The red slope of 1.6 must then change the master and
  // leave the companion the same byte for byte.
  const std::vector<uint8_t> companion = atom(kCdlLut);
  const std::vector<uint8_t> master = atom(kCdlLutMaster);
  ASSERT_EQ(core.setParameter(ParameterId::kCdlSlopeRed, 1.6), 0);
  EXPECT_EQ(atom(kCdlLut), companion);
  EXPECT_NE(atom(kCdlLutMaster), master);
}

// Patches a field of an atom; for the raw atom the digest is made right
// again so that the checks behind it are reached.
std::vector<uint8_t> patched(std::vector<uint8_t> bytes, size_t offset, std::vector<uint8_t> with,
                             bool reseal = false) {
  // The new bytes replace old ones in place, so offset plus their count must stay within the atom.
  std::copy(with.begin(), with.end(), bytes.begin() + static_cast<long>(offset));
  if (reseal) {
    // The sum has to be taken after the patch. It goes to bytes 20 to 35, outside the range it
    // covers, so writing it does not spoil it.
    Md5 md5;
    md5.update(bytes.data() + 36, bytes.size() - 36);
    md5.finish(bytes.data() + 20);
  }
  return bytes;
}

std::vector<uint8_t> grown(std::vector<uint8_t> bytes, size_t by) {
  bytes.resize(bytes.size() + by, 0);
  return bytes;
}

// Two parameters and the note are set first. An atom that reset them, or was applied in part
// before its refusal, would then change the serialised look.
TEST_F(MetaDataAtomTest, RefusedAtomsLeaveTheLookAsItWas) {
  ASSERT_EQ(core.setParameter(ParameterId::kCdlSlopeRed, 1.5), 0);
  ASSERT_EQ(core.setParameter(ParameterId::kKnee, 0.75), 0);
  core.lookFile().setLookNote("keep me", 7);
  const std::vector<uint8_t> before = look();

  const std::vector<uint8_t> v1 = craft("video_param", {"values=0.1,0.1,1,1,1,1,1,1,1,1"});
  // The case with size field 136 also grows the buffer by 4 bytes. The field then agrees with the
  // buffer, and what contradicts it is the name, which needs 132.
  const std::vector<uint8_t> v2 = craft("v2", {std::string("colorspace=") + kP3D65,
                                               "values=0.1,0.1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,0,0"});
  const std::vector<uint8_t> lut = craft("lut", {std::string("colorspace=") + kP3D65});
  const std::vector<uint8_t> info = craft("info", {"note=other"});
  // The raw atom holds the short form of the colour space name. One case writes the full name
  // instead, after clearing 64 bytes so that nothing of the old name trails behind it, and expects
  // it to be unknown.
  const std::vector<uint8_t> raw = craft("raw", {"mesh=5", "note=abc", "colorspace=p3.d65.gamma26"});
  // Each case spoils an atom that was well formed. The raw atom stores numbers low byte first, so
  // {2} makes version 2; the others store the high byte first and need {0, 2}. The float patches
  // are a NaN (7F C0 00 00) and an infinity (7F 80 00 00). The codes separate the causes: 14
  // version, 8 maker or magic, 10 digest, 15 colour space, 21 revision, 13 key, and 3 for sizes
  // and values that do not fit.
  struct Case {
    const char* what;
    const char* key;
    std::vector<uint8_t> bytes;
    int code;
  } cases[] = {
      {"short video_param", kVideoParam, std::vector<uint8_t>(v1.begin(), v1.begin() + 43), 3},
      {"video_param version 2", kVideoParam, patched(v1, 0, {0, 2}), 14},
      {"video_param knee not a number", kVideoParam, patched(v1, 4, {0x7F, 0xC0, 0, 0}), 3},
      {"V2 infinite knee", kV2, patched(v2, 8, {0x7F, 0x80, 0, 0}), 3},
      {"V2 version 3", kV2, patched(v2, 4, {0, 3}), 14},
      {"V2 size field of another name", kV2, grown(patched(v2, 0, {0, 0, 0, 136}), 4), 3},
      {"V2 unknown colour space", kV2, patched(v2, 86, {'x'}), 15},
      {"LUT mesh 17", kLut, patched(lut, 24, {0, 17}), 3},
      {"LUT full scale 4095", kLut, patched(lut, 12, {0, 0, 0x0F, 0xFF}), 3},
      {"LUT maker", kLut, patched(lut, 4, {'X'}), 8},
      {"LUT header size", kLut, patched(lut, 0, {0, 0, 0, 76}), 3},
      {"LUT samples cut", kLut, std::vector<uint8_t>(lut.begin(), lut.end() - 2), 3},
      {"information note too long", kInfo, patched(info, 74, {0x04, 0x01}), 3},
      {"information name too long", kInfo, patched(info, 8, {0, 65}), 3},
      {"information size field", kInfo, patched(info, 3, {80}), 3},
      {"raw digest", kRaw, patched(raw, 300, {1}), 10},
      {"raw magic", kRaw, patched(raw, 0, {'X'}, true), 8},
      {"raw version 2", kRaw, patched(raw, 8, {2}, true), 14},
      {"raw revision 1", kRaw, patched(raw, 12, {1}, true), 21},
      {"raw unknown colour space", kRaw, patched(raw, 100, {'x'}, true), 15},
      {"raw full name in colour space", kRaw,
       patched(patched(raw, 100, std::vector<uint8_t>(64, 0)), 100,
               {'c', 'o', 'm', '.', 'a', 'p', 'p', 'l', 'e', '.', 'p', 'r', 'o', 'a', 'p', 'p', 's', '.',
                'c', 'o', 'l', 'o', 'r', 's', 'p', 'a', 'c', 'e', '.', 'r', 'e', 'c', '1', '8', '8', '6'},
               true),
       15},
      {"raw mesh 66", kRaw, patched(raw, 192, {66}, true), 3},
      {"raw mesh 2", kRaw, patched(raw, 192, {2}, true), 3},
      {"raw full scale 0", kRaw, patched(raw, 196, {0, 0}, true), 3},
      {"raw layout 2", kRaw, patched(raw, 202, {2}, true), 3},
      {"raw note past the end", kRaw, patched(raw, 184, {0x10}, true), 3},
      {"raw lut block size", kRaw, patched(raw, 168, {0, 1}, true), 3},
      {"raw size field past the buffer", kRaw, patched(raw, 16, {0xFF, 0xFF}, true), 3},
      {"unknown key", "com.kova.camera.look.lut3d.other", v1, 13},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set(c.key, c.bytes), c.code) << c.what;
    EXPECT_EQ(look(), before) << c.what;
    // The V2, LUT and raw atoms name P3-D65, so a target switched before the refusal would show
    // here.
    EXPECT_EQ(core.targetColorSpace(), core.colorSpace(ColorSpaceIndex::kRec1886)) << c.what;
  }
  // An unknown size (0) and a missing buffer are refused as well.
  EXPECT_EQ(core.setMetaDataAtom(kVideoParam, v1.data(), 0), 3);
  // The size is right in this call and the next, so the null pointer alone causes the refusal. A
  // null key counts as an unknown one and gives 13.
  EXPECT_EQ(core.setMetaDataAtom(kVideoParam, nullptr, 44), 3);
  EXPECT_EQ(core.setMetaDataAtom(nullptr, v1.data(), 44), 13);
  EXPECT_EQ(look(), before);
}

// The P3 target gives the two master atoms content; for Rec. 1886 they would be empty and leave
// nothing to cut. Each cut passes the whole buffer with a smaller size, so the core has to judge
// by the size it is told.
TEST_F(MetaDataAtomTest, TruncationAtEveryOffsetIsRefused) {
  ASSERT_EQ(core.lookFile().setTargetColorSpace(ColorSpaceIndex::kP3D65Gamma26), 0);
  core.lookFile().setLookNote("a note", 6);
  for (const char* key : {kVideoParam, kCdl, kV2, kInfo, kLutMaster, kCdlLutMaster, kRaw}) {
    const std::vector<uint8_t> whole = atom(key);
    // Reading a whole 3D LUT atom makes it the user 3D LUT: each atom is cut
    // against the look as it stands.
    const std::vector<uint8_t> before = look();
    // The look is compared on a stride: a full write per offset of the
    // 216 KB atoms would make the test slow without finding more.
    const size_t stride = whole.size() > 4096 ? 997 : 1;
    for (size_t cut = 0; cut < whole.size(); ++cut) {
      ASSERT_NE(core.setMetaDataAtom(key, whole.data(), static_cast<unsigned>(cut)), 0) << key << " " << cut;
      if (cut % stride == 0) {
        ASSERT_EQ(look(), before) << key << " " << cut;
      }
    }
    // The uncut atom has to be accepted, which shows that the missing bytes caused the refusals.
    EXPECT_EQ(set(key, whole), 0) << key;
  }
}

}  // namespace
