// Looks collected from raw frame headers: the XML looks of older cameras
// with their packed tone map (headers made by Python, XML checked by xmllint,
// tone map against Python's unpacking), and the KLF2 look names.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "extractor/LookCollector.h"
#include "extractor/MetaDataExtractor.h"
#include "metadata/KovaRawHeader.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace {

// A header with nothing set but the look fields given.
KovaRawHeader holder(uint32_t version, const std::string& name, float slopeRed = 1.0f) {
  KovaRawHeader h;
  auto& header = h.fileHeader();
  // All bytes 0xFF is how an unset field reads; the tests use 0xFFFFFFFF in the same way for an
  // unset version.
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  header.setU32(88, version);
  // The 32 name bytes are zeroed first, so a shorter name ends in zeros rather than in leftover
  // 0xFF bytes. A name of 32 bytes or more fills the field and has no terminator.
  std::memset(header.bytes + 204, 0, 32);
  std::memcpy(header.bytes + 204, name.data(), std::min<size_t>(name.size(), 32));
  header.setF32(252, 1.0f);
  // Four groups of three floats follow each other from 256 to 303, 12 bytes per group. The values
  // are neutral ones and zeros apart from the red slope, which lets a test change the look's
  // content without changing its name.
  for (int i = 0; i < 3; ++i) {
    header.setF32(256 + 4 * i, i == 0 ? slopeRed : 1.0f);
    header.setF32(268 + 4 * i, 0.0f);
    header.setF32(280 + 4 * i, 1.0f);
    header.setF32(292 + 4 * i, 0.0f);
  }
  return h;
}

// Adds the fields the look name collection reads on top of the plain look header. Tests then unset
// single ones: without the value at 356 no name is collected.
KovaRawHeader korinHolder(const std::string& name, uint32_t version = 5) {
  KovaRawHeader h = holder(version, name);
  h.fileHeader().setU32(356, 5);
  h.fileHeader().setU16(780, 1);
  h.fileHeader().setU16(782, 0);
  h.fileHeader().setU32(240, 4096);
  h.fileHeader().setU32(244, 1000);
  return h;
}

}  // namespace

TEST(LookCollection, ToneMapUnpacksTwelveBitPairs) {
  const uint8_t bytes[] = {0xAB, 0xCD, 0xEF, 0x00, 0x0F, 0xFF, 0x12};
  // Three bytes hold two values, high bits first: AB CD EF splits into 0xABC = 2748 and 0xDEF =
  // 3567.
  EXPECT_EQ(LookCollector::unpackToneMapLut(bytes, 3), "2748 3567 ");
  // The second triple 00 0F FF gives 0 and 4095. The seventh byte starts a triple that is not
  // complete and is dropped.
  EXPECT_EQ(LookCollector::unpackToneMapLut(bytes, 7), "2748 3567 0 4095 ");
  EXPECT_EQ(LookCollector::unpackToneMapLut(bytes, 2), "");
}

TEST(LookCollection, XmlLookFromAPythonMadeHeader) {
  TestSupport::TemporaryFolder folder("lumora-looks");
  // The fixed random seed gives the same table on each run of the same Python. Its 6144 bytes are
  // 2048 triples and therefore 4096 values.
  const std::string script = R"(
import random, struct, sys
h = bytearray(b'\xff' * 4096)
struct.pack_into('<I', h, 88, 4)
h[204:236] = b'Day & Night'.ljust(32, b'\0')
struct.pack_into('<II', h, 240, 4096, 6144)
struct.pack_into('<10f', h, 252, 0.9, 1.25, 1.0, 0.75, 0.01, -0.02, 0.0, 1.1, 1.0, 0.95)
struct.pack_into('<3f', h, 292, 2.0, -1.0, 0.5)
struct.pack_into('<I', h, 304, 1)
struct.pack_into('<H', h, 782, 0)
rng = random.Random(7)
lut = bytes(rng.randrange(256) for _ in range(6144))
open(sys.argv[1], 'wb').write(h)
open(sys.argv[2], 'wb').write(lut)
)";
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", script, folder.file("header.bin"),
                                     folder.file("lut.bin")}),
            0);
  const std::string header = TestSupport::readFile(folder.file("header.bin"));
  const std::string lut = TestSupport::readFile(folder.file("lut.bin"));
  // Checked before the copy below, which reads 4096 bytes from the string whatever its length.
  ASSERT_EQ(header.size(), 4096u);
  KovaRawHeader h;
  std::memcpy(h.fileHeader().bytes, header.data(), 4096);
  h.setLut(reinterpret_cast<const uint8_t*>(lut.data()), static_cast<uint32_t>(lut.size()));

  MetaDataExtractor extractor;
  std::vector<LookFileRecord> looks;
  // Ten frames with the same header must give one record, kept under the first frame that showed
  // the look.
  for (int frame = 1; frame <= 10; ++frame) extractor.lookCollector().collectLookXml(frame, h, looks);
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_EQ(looks[0].frameIndex, 1);
  EXPECT_EQ(looks[0].lookName, "Day & Night");
  const std::string xml = folder.file("look.xml");
  TestSupport::writeFile(xml, looks[0].lookXml);
  // The ampersand in the look name makes this a check of the escaping as well: written raw it
  // would not be well-formed XML.
  EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", xml}), 0);
  std::string out;
  // Python unpacks the same bytes with its own arithmetic and prints whether the lists agree, so
  // the expected table does not come from the code under test.
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
lut = open(sys.argv[2], 'rb').read()
want = []
for i in range(0, 6144, 3):
    b0, b1, b2 = lut[i:i + 3]
    want += [b0 * 16 + (b1 >> 4), (b1 & 15) * 256 + b2]
table = root.find('ToneMapLut')
got = [int(v) for v in table.text.split()]
print(table.get('rows'), table.get('cols'), int(got == want))
print(root.find('SOPNode/Slope').text, '|', root.find('PrinterLight').text.strip())
)",
                                     xml, folder.file("lut.bin")},
                                    &out),
            0);
  EXPECT_EQ(out, "4096 1 1\n1.250000 1.000000 0.750000 | 2.000000 -1.000000 0.500000\n");

  // A table the holder did not read whole gives no tone map.
  KovaRawHeader shortLut = h;
  // One byte less than the 6144 the header announces. The look itself is still expected, but
  // without its tone map.
  shortLut.setLut(reinterpret_cast<const uint8_t*>(lut.data()), 6143);
  // A second extractor starts with no collected looks, so what the first one has already seen
  // cannot influence the result.
  MetaDataExtractor other;
  std::vector<LookFileRecord> without;
  other.lookCollector().collectLookXml(0, shortLut, without);
  ASSERT_EQ(without.size(), 1u);
  EXPECT_EQ(without[0].lookXml.find("ToneMapLut"), std::string::npos);
}

TEST(LookCollection, XmlLooksByVersionNameAndContent) {
  MetaDataExtractor extractor;
  std::vector<LookFileRecord> looks;
  // Four reasons to collect nothing: version 5, an unset version, the name None and an empty name.
  extractor.lookCollector().collectLookXml(0, holder(5, "New"), looks);
  extractor.lookCollector().collectLookXml(1, holder(0xFFFFFFFFu, "Unset"), looks);
  extractor.lookCollector().collectLookXml(2, holder(4, "None"), looks);
  extractor.lookCollector().collectLookXml(3, holder(4, ""), looks);
  EXPECT_TRUE(looks.empty());
  extractor.lookCollector().collectLookXml(4, holder(4, "Day"), looks);
  extractor.lookCollector().collectLookXml(5, holder(4, "Dusk"), looks);
  // Frame 6 repeats a known name with another red slope and counts as new. Frame 7 returns to the
  // look of frame 4 and is skipped although two other looks came between, so the comparison
  // reaches back further than the previous frame.
  extractor.lookCollector().collectLookXml(6, holder(4, "Day", 1.5f), looks);
  extractor.lookCollector().collectLookXml(7, holder(4, "Day"), looks);
  ASSERT_EQ(looks.size(), 3u);
  EXPECT_EQ(looks[0].frameIndex, 4);
  EXPECT_EQ(looks[1].frameIndex, 5);
  // Equal text for two names shows that the XML does not carry the name; the name alone made the
  // second record.
  EXPECT_EQ(looks[1].lookXml, looks[0].lookXml);
  EXPECT_EQ(looks[2].frameIndex, 6);
  // Clearing empties the extractor's memory of looks, not the caller's vector: Day is collected
  // again and becomes the fourth record.
  extractor.lookCollector().clearCollectedLooks();
  extractor.lookCollector().collectLookXml(8, holder(4, "Day"), looks);
  EXPECT_EQ(looks.size(), 4u);
}

TEST(LookCollection, LookNamesOfKlf2Cameras) {
  MetaDataExtractor extractor;
  std::map<int, LookNameRecord> names;
  // Frames 0 to 99 and 200 to 299 are called A, those between B. The return to A adds no entry,
  // and the map key is the frame where a name first appeared.
  for (int frame = 0; frame < 300; ++frame)
    extractor.lookCollector().collectLookName(frame, korinHolder(frame < 100 || frame >= 200 ? "A" : "B"), names,
                                              "f" + std::to_string(frame));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names.at(0).lookName, "A");
  EXPECT_EQ(names.at(0).framePath, "f0");
  EXPECT_TRUE(names.at(0).hasLookFile);
  EXPECT_EQ(names.at(100).lookName, "B");

  MetaDataExtractor other;
  std::map<int, LookNameRecord> found;
  other.lookCollector().collectLookName(0, korinHolder("None"), found, "a");
  KovaRawHeader noCamera = korinHolder("X");
  noCamera.fileHeader().setU32(356, 0xFFFFFFFFu);
  other.lookCollector().collectLookName(1, noCamera, found, "b");
  EXPECT_TRUE(found.empty());
  // Version 4 gets an entry for its name but no look file, although the fields at 240 and 244 are
  // filled in.
  other.lookCollector().collectLookName(2, korinHolder("Old", 4), found, "c");
  KovaRawHeader unnamed = korinHolder("");
  // A name of 0xFF bytes counts as unset and is stored as an empty string; the entry is still
  // made, here without a look file.
  std::memset(unnamed.fileHeader().bytes + 204, 0xFF, 32);
  unnamed.fileHeader().setU32(240, 0xFFFFFFFFu);
  other.lookCollector().collectLookName(3, unnamed, found, "d");
  // An unset version does not rule out a look file here, whereas the XML collection above refuses
  // such a header.
  other.lookCollector().collectLookName(4, korinHolder("Unset", 0xFFFFFFFFu), found, "e");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_FALSE(found.at(2).hasLookFile);
  EXPECT_EQ(found.at(3).lookName, "");
  EXPECT_FALSE(found.at(3).hasLookFile);
  EXPECT_TRUE(found.at(4).hasLookFile);
}
