/*
 * Checks how QuicktimeUtil reads a movie's static keys into its key map, and what it derives from
 * that map. Keys get in either by writing a movie with chosen key options and calling
 * readStaticKeys, or by assigning to the map that getKeyMap returns by reference. The look file
 * names and the text dumps are then taken from the map, so it must be filled before they are asked
 * for. Binary values are put together byte by byte in big-endian order, which lets a test cut them
 * at any length.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "QtMetaOwner.h"
#include "QtTestSupport.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace QtMetaStaticKeysTests {

using QtTests::atom;
using QtTests::be32;
using QtTests::QtMetaOwner;

namespace {

// The -s3 option prints the bare value without a tag name. Only line ends are trimmed, so blanks
// belonging to the value still count in the comparison.
std::string exiftoolValue(const std::string& path, const std::string& tag) {
  std::string output;
  EXPECT_EQ(TestSupport::runProgram({"exiftool", "-s3", "-" + tag, path}, &output), 0);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

// The casts keep the low eight bits of each half, so 0x8001 becomes the bytes 80 01.
std::string be16(uint16_t value) { return std::string{static_cast<char>(value >> 8), static_cast<char>(value)}; }

std::string beFloat(float value) {
  uint32_t bits;
  // Copying the bytes keeps the bit pattern without breaking the aliasing rules: 1.5 has the bits
  // 0x3FC00000 and is stored as 3F C0 00 00.
  std::memcpy(&bits, &value, 4);
  return be32(bits);
}

}  // namespace

// Text, signed, unsigned and float keys read as exiftool reads them; a
// float also leaves its four stored bytes under the key's _RAW twin.
TEST(QtMetaStaticKeys, ValuesMatchExiftool) {
  TestSupport::TemporaryFolder folder;
  // A key option reads name=type:value, where type 1 is text, 21 signed, 22 unsigned and 23 a
  // float. The default keys are switched off so that the size of the map can be checked exactly.
  const std::string path = QtTests::makeCameraMovie(
      folder.file("a.mov"),
      {"--fake-frame-size", "64", "--frames", "2", "--no-default-keys", "--key", "com.kova.camera.ReelName=1:B007",
       "--key", "com.kova.camera.CameraModel=1:KOVA VESTA TIKO", "--key", "com.kova.camera.ExposureIndexAsa=22:800",
       "--key", "com.kova.camera.ShutterAngle=21:-172", "--key", "com.kova.camera.PixelAspectRatio=23:1.5", "--key",
       "com.kova.camera.ProjectFps=22:25000"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  ASSERT_EQ(reader.readStaticKeys(false), 0);
  const auto& keys = reader.getKeyMap();
  for (const auto& [key, tag] : std::vector<std::pair<std::string, std::string>>{
           {"com.kova.camera.ReelName", "KovaCameraReelName"},
           {"com.kova.camera.CameraModel", "KovaCameraCameraModel"},
           {"com.kova.camera.ExposureIndexAsa", "KovaCameraExposureIndexAsa"},
           {"com.kova.camera.ShutterAngle", "KovaCameraShutterAngle"},
           {"com.kova.camera.PixelAspectRatio", "KovaCameraPixelAspectRatio"},
           {"com.kova.camera.ProjectFps", "KovaCameraProjectFps"}}) {
    // ASSERT stops the test here, because at() on the next line throws for a missing key.
    ASSERT_TRUE(keys.count(key)) << key;
    EXPECT_EQ(keys.at(key), exiftoolValue(path, tag)) << key;
  }
  // The length is given because the value holds zero bytes, which would end a plain C string after
  // two bytes.
  EXPECT_EQ(keys.at("com.kova.camera.PixelAspectRatio_RAW"), std::string("\x3F\xC0\x00\x00", 4));
  // Six keys were written, and the float's _RAW twin makes seven; the reported number counts the
  // twin as well.
  EXPECT_EQ(keys.size(), 7u);
  EXPECT_TRUE(owner.saw("Number of static keys: 7\n", 1));
  EXPECT_TRUE(reader.isVestaTiko());

  // A second read starts from an empty map.
  reader.getKeyMap()["com.kova.camera.Stale"] = "x";
  ASSERT_EQ(reader.readStaticKeys(false), 0);
  EXPECT_EQ(reader.getKeyMap().count("com.kova.camera.Stale"), 0u);
}

TEST(QtMetaStaticKeys, LookSideFile) {
  TestSupport::TemporaryFolder folder;
  struct Case {
    const char* clip;
    std::vector<std::string> keys;
    const char* fileName;
    // Index of "None" in the side file name, or -1 when it is not there. In A001C002_None.xml
    // eight characters and the underscore come first, which gives 9.
    int64_t noneAt;
    const char* xml;
  };
  const std::string xmlKey = "com.kova.camera.LookFileXml=1:<look/>";
  // One trailing ".mov" is removed, in lower case only: A001.mov.mov keeps its first, and
  // A001C003.MOV stays whole. A side file needs both the XML key and the active look key; with
  // either missing, the name and the text come back empty. A look called None still gets a name,
  // but no text.
  const Case cases[] = {
      {"A001C002.mov", {xmlKey, "com.kova.camera.LookFileActive=1:MyLook"}, "A001C002_MyLook.xml", -1, "<look/>"},
      {"A001C002.mov", {xmlKey, "com.kova.camera.LookFileActive=1:None"}, "A001C002_None.xml", 9, ""},
      {"A001C003.MOV", {xmlKey, "com.kova.camera.LookFileActive=1:MyLook"}, "A001C003.MOV_MyLook.xml", -1, "<look/>"},
      {"A001.mov.mov", {xmlKey, "com.kova.camera.LookFileActive=1:L"}, "A001.mov_L.xml", -1, "<look/>"},
      {"A001C004.mov", {"com.kova.camera.LookFileActive=1:MyLook"}, "", -1, ""},
      {"A001C005.mov", {xmlKey}, "", -1, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options{"--fake-frame-size", "64", "--frames", "1"};
    for (const std::string& key : c.keys) options.insert(options.end(), {"--key", key});
    const std::string path = QtTests::makeCameraMovie(folder.file(c.clip), options);
    QtMetaOwner owner;
    QuicktimeUtil reader(path, &owner);
    reader.readStaticKeys(true);
    // The start value shows that both outputs are written even when the result is empty.
    std::string fileName = "unchanged", xml = "unchanged";
    EXPECT_EQ(reader.getLookFileNames(fileName, xml), c.noneAt) << c.clip;
    EXPECT_EQ(fileName, c.fileName) << c.clip;
    EXPECT_EQ(xml, c.xml) << c.clip;
    // The message is expected exactly when there is no file name. This has to be checked before
    // the second reader is made, as that one reports to the same owner.
    EXPECT_EQ(owner.saw("Look does not apply ...\n", 1), *c.fileName == '\0') << c.clip;
    // Without the look option the side file is not looked for.
    QuicktimeUtil plain(path, &owner);
    // fileName may still hold the first reader's answer, so the empty result also shows that it is
    // cleared.
    plain.readStaticKeys(false);
    EXPECT_EQ(plain.getLookFileNames(fileName, xml), -1);
    EXPECT_EQ(fileName, "");
  }
}

TEST(QtMetaStaticKeys, BrokenKeyAtomsAnswerOne) {
  TestSupport::TemporaryFolder folder;
  const std::string path = folder.file("broken.mov");
  // The moov is 28 bytes long and passes the constructor's checks, but its meta atom holds nothing
  // except a hdlr with a 4-byte body. The failure must show as the return value 1, not as an
  // exception.
  QtTests::writeWhole(path, atom("moov", atom("meta", atom("hdlr", std::string(4, '\0')))) + std::string(32, '\0'));
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  EXPECT_EQ(reader.readStaticKeys(false), 1);
}

TEST(QtMetaStaticKeys, DumpsReadFieldsInsideTheirBlocksOnly) {
  TestSupport::TemporaryFolder folder;
  const std::string path = QtTests::makeCameraMovie(folder.file("a.mov"), {"--fake-frame-size", "64", "--frames", "1"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  // The complete block is 44 bytes: two 16-bit fields, the saturation, then three triples for
  // slope, offset and power. The flags 0x8001 have the top and bottom bits set, so a wrong byte
  // order or a lost leading digit shows in the binary dump.
  std::string cdl = be16(1) + be16(0x8001) + beFloat(0.5f);
  for (float v : {1.0f, 1.5f, 2.0f, 0.0f, -0.25f, 0.125f, 1.0f, 1.0f, 0.75f}) cdl += beFloat(v);
  // The 6 is the length of the name that follows it. The header ends after 34 bytes, and the three
  // 16-bit table values appended next are what dumpLut3dArray prints.
  std::string lut = be32(64) + "LUT3" + be16(2) + be16(3) + be32(4096) + beFloat(1.0f) + beFloat(0.0f) + be16(33) +
                    be16(6) + "REC709";
  for (uint16_t v : {7, 8, 9}) lut += be16(v);
  std::string audio = be16(1) + std::string("\x01\x00", 2);
  // Each of the five records takes 24 bytes, so the block has 124 with its 4 leading bytes. Gain
  // and highpass are dumped in hexadecimal, hence fffe and 10.
  for (int k = 0; k < 5; ++k) audio += std::string("\x02\x03", 2) + be16(0xFFFE) + be16(0x10) + be16(1) + std::string(16, '\0');
  // A reference to the reader's own map: assignments here are what the dumps below see, with no
  // file involved.
  auto& keys = reader.getKeyMap();
  keys["com.kova.camera.look.name"] = "Day";
  keys["com.apple.proapps.color.asc-cdl"] = cdl;
  keys["com.kova.camera.look.lut3d"] = lut;
  keys["com.kova.camera.audio.Configuration"] = audio;
  const std::string dump = reader.dumpStaticKeys();
  for (const char* line :
       {"com.kova.camera.look.name: Day\n", "com.kova.camera.ColorGammaSxS: NOT PRESENT\n",
        "\tflags: 1000000000000001\n\tsaturation: 0.5\n\tslope: 1.000000 1.500000 2.000000\n",
        "\toffset: 0.000000 -0.250000 0.125000\n\tpower: 1.000000 1.000000 0.750000\n",
        "com.kova.camera.look.lut3d: \n\tsize: 64\n\ttype: LUT3\n", "\ttarget_color_space_name: REC709\n",
        "com.kova.camera.look.lut3d.master: NOT PRESENT.\n", "\tgain: fffe\n\thighpass: 10\n",
        "com.kova.camera.look.information: NOT PRESENT\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line;
  EXPECT_EQ(reader.dumpLut3dArray("com.kova.camera.look.lut3d"), "7\n8\n9\n");
  // A missing key gives an empty text here, whereas dumpStaticKeys names it as not present.
  EXPECT_EQ(reader.dumpLut3dArray("com.kova.camera.look.lut3d_with_cdl"), "");

  // Every cut of each block: fields past the cut are "--", nothing is read
  // beyond the value (the sanitizer builds check that).
  for (const std::string* block : {&cdl, &lut, &audio}) {
    for (size_t length = 0; length < block->size(); ++length) {
      const std::string cut = block->substr(0, length);
      // The same cut goes under every block key, so each dump also meets bytes laid out for a
      // different block and has to go by the value's length alone.
      keys["com.apple.proapps.color.asc-cdl"] = cut;
      keys["com.kova.camera.look.lut3d"] = cut;
      keys["com.kova.camera.audio.Configuration"] = cut;
      keys["com.kova.camera.look.information"] = cut;
      keys["com.kova.camera.look.video_param"] = cut;
      keys["com.kova.camera.look.video_param_with_target_colorspace"] = cut;
      keys["com.kova.camera.look.user_lut"] = cut;
      const std::string text = reader.dumpStaticKeys() + reader.dumpLut3dArray("com.kova.camera.look.lut3d");
      // Below four bytes not even the first field fits. That includes length 0, where the key
      // exists but is empty and must print "--", not count as missing.
      if (length < 4) {
        EXPECT_NE(text.find("com.kova.camera.look.user_lut: --\n"), std::string::npos);
      }
    }
  }
  // Slope ends at byte 20 and offset would end at 32. With 30 bytes two of its floats are
  // complete, yet the whole triple is given up.
  keys["com.apple.proapps.color.asc-cdl"] = cdl.substr(0, 30);
  EXPECT_NE(reader.dumpStaticKeys().find("\tslope: 1.000000 1.500000 2.000000\n\toffset: --\n"), std::string::npos);
  EXPECT_FLOAT_EQ(QuicktimeUtil::readBigEndianFloat(std::string("\x3F\xC0\x00\x00", 4)), 1.5f);
}

}  // namespace QtMetaStaticKeysTests
