/*
 * Checks how a colour look held in raw converter settings ends up as a 3D LUT atom inside a
 * written DPX file. The fixture makes a reference table with a Python script, wraps it in
 * settings, writes a tiny DPX through VendiImgWriteOpDpx, then uses further scripts to list the
 * chunks, extract the atom and print it as key=value lines. The tests compare those lines with the
 * table, with the expected note and colour space, or with a refusal message. SetUp must have
 * filled the table before lutLook is called, and a DPX must be written before chunks or atomFields
 * can read it.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "base/ErrorValue.h"
#include "fileio/VendiImgWriteOpDpx.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDatumMap.h"
#include "metadata/RawConverterSettings.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

using namespace TestSupport;
using Tobel::VendiImgWriteOpDpx;

namespace {

const std::string kAtomData = LUMORA_TEST_DATA_DIR;
// 33 grid points per axis with three channels each make 107811 values, so the 16-bit table file
// must be 215622 bytes long.
constexpr size_t kLutValues = 33 * 33 * 33 * 3;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Matches the key only at the start of a line and together with its '=', so a key that merely
// begins with the same letters is not taken. The first match wins. A missing key gives a marker
// naming it, which makes a failed comparison readable.
std::string field(const std::string& listing, const std::string& key) {
  for (const std::string& line : linesOf(listing))
    if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
  return "<missing " + key + ">";
}

// A folder holding a smooth look made by Python, as .cube and as 16-bit codes.
class RawLookAtom : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test runs
    // with a missing table.
    ASSERT_EQ(runProgram({pythonInterpreter(), kAtomData + "/raw_look_reference.py", "make", folder.file("look.cube"),
                          folder.file("look.table")}),
              0);
    const std::string bytes = readFile(folder.file("look.table"));
    // The copy below takes its length from the file, so this check keeps it within the table. The
    // bytes are copied unswapped, so the script has to write the codes in the byte order of the
    // host.
    ASSERT_EQ(bytes.size(), kLutValues * 2);
    table.resize(kLutValues);
    std::memcpy(table.data(), bytes.data(), bytes.size());
  }

  // Builds a LUT look (look type 0) with neutral slope, power and saturation, so that the table
  // and the colour space conversion are what shape the atom. Tests that need another kind of look
  // start from this and change single settings.
  boost::shared_ptr<KovaRawMeta::RawConverterSettings> lutLook(int32_t target, int32_t lookSpace) const {
    auto settings = boost::shared_ptr<KovaRawMeta::RawConverterSettings>(new KovaRawMeta::RawConverterSettings);
    settings->enableLook();
    settings->setColorProcessingVersion(5.0);
    settings->setExposureIndex(800);
    settings->setCdlSlope(1, 1, 1);
    settings->setCdlPower(1, 1, 1);
    settings->setCdlSaturation(1);
    settings->setLookType(0);
    settings->setTargetColorSpace(target);
    settings->setLookColorSpace(lookSpace);
    settings->setLookConversionEnabled(true);
    settings->setLut3dValues(table.data(), static_cast<uint32_t>(table.size()));
    settings->setLutName("warm.cube");
    settings->setLookNote("warm.look");
    return settings;
  }

  // Writes a small RGB DPX with a raw header and the settings.
  ErrorValue write(const boost::shared_ptr<KovaRawMeta::RawConverterSettings>& settings, const std::string& name) {
    // Static, so the allocator outlives each image that takes its memory from it.
    static Kova::Memory::StandardMemAllocator allocator;
    Tobel::img<unsigned short> image(3, 2, 3, Tobel::Alignment(), allocator);
    auto header = boost::shared_ptr<KovaRawMeta::KovaFileHeaderV3>(new KovaRawMeta::KovaFileHeaderV3);
    std::memset(header->bytes, 0, sizeof header->bytes);
    // The length of 8 is given explicitly, which leaves out the terminating zero of the literal.
    std::memcpy(header->bytes, "KOVA\x12\x34\x56\x78", 8);
    header->setU32(8, 4096);
    MetaDatumMap meta;
    meta.set("KovaFileHeaderV3", header);
    meta.set("RawConverterSettings", settings);
    VendiImgWriteOpDpx op(&image);
    op.setMetaData(meta);
    // The name is passed without an extension; the writer adds ".dpx", which is why callers read
    // back "converted.dpx" after writing "converted".
    return op.write(folder.file(name));
  }

  std::string chunks(const std::string& name) {
    std::string listing;
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failed
    // run the caller still gets whatever listing there is.
    EXPECT_EQ(runProgram({pythonInterpreter(), kAtomData + "/dpx_chunk_walker.py", folder.file(name)}, &listing), 0);
    return listing;
  }

  // The "KOVA.KOVARAW3DLUT" payload saved to a file, and its fields.
  std::string atomFields(const std::string& name, const std::string& atom) {
    // Two runs are needed: the first saves the payload to a file and its printed output is
    // dropped, the second parses that file and its output is the result.
    std::string ignored, listing;
    EXPECT_EQ(runProgram({pythonInterpreter(), kAtomData + "/dpx_chunk_walker.py", folder.file(name), "KOVA.KOVARAW3DLUT",
                          folder.file(atom)},
                         &ignored),
              0);
    EXPECT_EQ(runProgram({pythonInterpreter(), kAtomData + "/../../colorcore/data/atom_tool.py", "parse", "raw",
                          folder.file(atom)},
                         &listing),
              0);
    return listing;
  }

  // GoogleTest builds a new fixture for each test, so tests can reuse file names without meeting
  // each other's files.
  TemporaryFolder folder{"lumora-raw-look"};
  std::vector<uint16_t> table;
};

}  // namespace

// From rec1886 to rec2020 (power 2.4) and to P3 D65 (power 2.6): the DPX
// carries the four raw chunks, the atom holds the converted look, and it
// agrees with OpenColorIO applying the .cube followed by the ITU matrix.
TEST_F(RawLookAtom, ConvertedLutLookMatchesOpenColorIO) {
  struct Case {
    int32_t target;
    const char* reference;
    const char* colorSpace;
  };
  // Both cases write the same file names, so the second overwrites the DPX and atom of the first;
  // all checks on one case must finish inside its own pass.
  for (const Case& c : {Case{10, "rec2020", "rec2020"}, Case{12, "p3d65", "p3"}}) {
    const ErrorValue result = write(lutLook(c.target, 0), "converted");
    ASSERT_FALSE(result.isError) << result.message;
    std::vector<std::string> names;
    // A listing line is the chunk name, a space and the size. Only the name is kept here, because
    // the sizes are not what this test pins down.
    for (const std::string& line : linesOf(chunks("converted.dpx"))) names.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(names, std::vector<std::string>({"KOVA.RAWMETADATAV3", "KOVA.RAWRENDERER",
                                               "KOVA.RAWMETADATAV3.ORIGINAL", "KOVA.KOVARAW3DLUT"}));
    const std::string fields = atomFields("converted.dpx", "converted.atom");
    EXPECT_EQ(field(fields, "magic"), "KOVLUT3D") << fields;
    EXPECT_EQ(field(fields, "md5_ok"), "1") << fields;
    EXPECT_EQ(field(fields, "mesh"), "33") << fields;
    EXPECT_EQ(field(fields, "name"), "warm.cube") << fields;
    EXPECT_NE(field(fields, "colorspace").find(c.colorSpace), std::string::npos) << fields;
    // The note runs over two lines and field returns just one, so the whole listing is searched
    // instead. The target name in the note has to equal the colorspace field of the same atom.
    EXPECT_NE(fields.find("note=### Look has been converted by KOVARAWConverter from rec1886 to " +
                          field(fields, "colorspace") + " ###\nwarm.look\n"),
              std::string::npos)
        << fields;
    std::string largest;
    ASSERT_EQ(runProgram({pythonInterpreter(), kAtomData + "/raw_look_reference.py", "check", folder.file("look.cube"),
                          folder.file("converted.atom"), c.reference},
                         &largest),
              0);
    // The script prints the largest difference it found; up to 2.0 is accepted. The exit code is
    // checked first because std::stod throws on text without a number.
    EXPECT_LE(std::stod(largest), 2.0) << c.reference;
  }
}

// Look colour space and target alike: the atom holds the look as given and
// the note is the look file name alone.
TEST_F(RawLookAtom, UnconvertedLookKeepsTheTableAndTheName) {
  // Conversion is switched on in lutLook, yet with both spaces 0 there is nothing to convert.
  const ErrorValue result = write(lutLook(0, 0), "plain");
  ASSERT_FALSE(result.isError) << result.message;
  const std::string fields = atomFields("plain.dpx", "plain.atom");
  EXPECT_EQ(field(fields, "note"), "warm.look") << fields;
  // 64 bits are needed: 107811 values of up to 65535 can add up to 7065393885, which is more than
  // 32 bits hold.
  uint64_t sum = 0;
  for (uint16_t v : table) sum += v;
  EXPECT_EQ(field(fields, "lut_sum"), std::to_string(sum)) << fields;
}

// Settings that make no atom leave the chunk out; a wrong table stops the write.
TEST_F(RawLookAtom, NoAtomOrRefusal) {
  struct Case {
    const char* what;
    void (*change)(KovaRawMeta::RawConverterSettings&);
    // Null means the write has to succeed without the atom chunk; otherwise this text must occur
    // in the error message.
    const char* refusal;
  };
  const Case cases[] = {
      {"version 4", [](KovaRawMeta::RawConverterSettings& s) { s.setColorProcessingVersion(4.0); }, nullptr},
      {"target 3", [](KovaRawMeta::RawConverterSettings& s) { s.setTargetColorSpace(3); }, nullptr},
      {"target 9", [](KovaRawMeta::RawConverterSettings& s) { s.setTargetColorSpace(9); }, nullptr},
      {"short table",
       [](KovaRawMeta::RawConverterSettings& s) {
         // Works on a copy, so the pointer handed back to the setter does not point into the
         // settings' own table. One value fewer, 107810, is enough to be refused.
         std::vector<uint16_t> shorter = s.lut3dValues();
         shorter.pop_back();
         s.setLut3dValues(shorter.data(), static_cast<uint32_t>(shorter.size()));
       },
       "3D lut has wrong size"},
      {"no table", [](KovaRawMeta::RawConverterSettings& s) { s.setLut3dValues(nullptr, 0); }, "3D lut missing"},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh settings with target 10, which do produce an atom, so the single
    // change accounts for the different outcome.
    auto settings = lutLook(10, 0);
    c.change(*settings);
    // Refused and accepted cases use different names; otherwise a file left by an accepted case
    // would break the check that a refusal leaves none.
    const ErrorValue result = write(settings, c.refusal != nullptr ? "refused" : "other");
    if (c.refusal != nullptr) {
      EXPECT_TRUE(result.isError) << c.what;
      EXPECT_NE(result.message.find(c.refusal), std::string::npos) << c.what << ": " << result.message;
      EXPECT_FALSE(std::filesystem::exists(folder.file("refused.dpx"))) << c.what;
      continue;
    }
    ASSERT_FALSE(result.isError) << c.what << ": " << result.message;
    EXPECT_EQ(chunks("other.dpx").find("KOVA.KOVARAW3DLUT"), std::string::npos) << c.what;
  }
}

// A parameter look is developed by the older pipeline into the user 3D LUT;
// one whose master colour space is not rec709 is refused.
TEST_F(RawLookAtom, ParameterLookBecomesTheAtomsLut) {
  uint8_t block[KovaRawMeta::RawConverterSettings::kLookParametersSize] = {};
  // Offsets, slopes, gammas, powers and saturation of a gentle look; kind 1
  // also carries a tone curve.
  const double values[13] = {0.02, 0.0, -0.02, 1.1, 1.0, 0.9, 0.05, 0.0, -0.05, 1.0, 1.05, 1.0, 0.9};
  // Thirteen doubles fill bytes 0 to 103. The kind goes to byte 108, and the four bytes between
  // stay zero from the initialiser.
  std::memcpy(block, values, sizeof values);
  const uint32_t kind = 1;
  std::memcpy(block + 108, &kind, sizeof kind);
  std::vector<uint16_t> curve(4096);
  // A square root curve over 4096 entries that keeps both ends: 0 gives 0 and 4095 gives 4095,
  // while entry 1023 gives 2046.75, cut to 2046.
  for (size_t i = 0; i < curve.size(); ++i) curve[i] = static_cast<uint16_t>(4095 * std::sqrt(i / 4095.0));

  auto settings = lutLook(10, 0);
  // Type 2 makes the writer develop the parameters, although lutLook has set a table as well.
  settings->setLookType(2);
  settings->setLookParameters(block);
  settings->setLookParameterValues(curve.data(), static_cast<uint32_t>(curve.size()));
  const ErrorValue result = write(settings, "parameters");
  ASSERT_FALSE(result.isError) << result.message;
  const std::string fields = atomFields("parameters.dpx", "parameters.atom");
  EXPECT_EQ(field(fields, "md5_ok"), "1") << fields;
  EXPECT_EQ(field(fields, "colorspace"), "rec2020.d65.gamma24") << fields;
  EXPECT_NE(field(fields, "lut_sum"), "0") << fields;

  // Only the look colour space changes from the accepted write above, so the refusal must come
  // from it.
  settings->setLookColorSpace(10);
  const ErrorValue refused = write(settings, "refused");
  EXPECT_NE(refused.message.find("Master color space of processing 4.0 Look has to be rec709"), std::string::npos)
      << refused.message;
}
