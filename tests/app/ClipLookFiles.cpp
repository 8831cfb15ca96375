/*
 * Builds camera clips and look metadata for the app tests, with the look's values chosen by the
 * caller. One path feeds a look through an image core and returns the metadata atom the core
 * produces as hex text. The two writers run Python generators from the source tree: the movie
 * writer hands over ready key values, while the MXF writer generates the clip first and then
 * patches the look into it. Failures are reported through gtest, and a failed ASSERT leaves only
 * the writer it is in, so a caller goes on unless it checks for that.
 */
#include "ClipLookFiles.h"

#include <gtest/gtest.h>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace AppTest {

namespace {

namespace Id = CameraImageCore::ParameterId;

void setLook(CameraImageCore::NoCamImageCore& core, const ClipLook& look) {
  const std::pair<int, double> values[] = {
      {3011, look.slope[0]},        {3012, look.slope[1]},        {3013, look.slope[2]},
      {3001, look.offset[0]},       {3002, look.offset[1]},       {3003, look.offset[2]},
      {3021, look.power[0]},        {3022, look.power[1]},        {3023, look.power[2]},
      {3040, look.saturation},      {Id::kKnee, look.knee},       {Id::kBlackGamma, look.blackGamma},
      {Id::kVideoGamma, look.gamma}, {Id::kVideoSaturation, look.videoSaturation},
      {Id::kSaturationRed, look.saturations[0]},    {Id::kSaturationYellow, look.saturations[1]},
      {Id::kSaturationGreen, look.saturations[2]},  {Id::kSaturationCyan, look.saturations[3]},
      {Id::kSaturationBlue, look.saturations[4]},   {Id::kSaturationMagenta, look.saturations[5]}};
  // EXPECT keeps the loop going after a refused value, so one run names every id the core rejects.
  for (const auto& [id, value] : values) EXPECT_EQ(core.setParameter(id, value), 0) << id;
}

}  // namespace

std::string lookAtomHex(const std::string& key, const ClipLook& look) {
  CameraImageCore::NoCamImageCore core(1, 3);
  core.lookFile().setTargetColorSpace(look.target);
  // The length counts the terminating zero: a note of 5 characters is passed as 6.
  if (!look.note.empty()) core.lookFile().setLookNote(look.note.c_str(), static_cast<unsigned>(look.note.size() + 1));
  setLook(core, look);
  unsigned size = 0;
  // The size comes first because the buffer for the atom must exist before the core fills it.
  // EXPECT is used since gtest's ASSERT cannot stand in a function that returns a value.
  EXPECT_EQ(core.getMetaDataAtomSize(key.c_str(), size), 0) << key;
  std::string bytes(size, '\0');
  EXPECT_EQ(core.getMetaDataAtom(key.c_str(), bytes.data()), 0) << key;
  static const char* digits = "0123456789abcdef";
  std::string hex;
  // The unsigned type keeps bytes from 0x80 up from becoming negative indexes; 0xaf gives "a" and
  // then "f".
  for (unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

// The keys go through a JSON file: a LUT's value is longer than one
// program argument may be.
void writeLookMovie(const std::string& path, const std::vector<std::pair<std::string, std::string>>& keys, int frames) {
  TestSupport::TemporaryFolder work("lumora-lookmovie");
  std::string json = "[";
  for (const auto& [name, value] : keys) {
    // Only the first colon splits, so "1:a:b" becomes type 1 and text "a:b". The part before it
    // enters the JSON unquoted and must be a valid JSON value by itself.
    const size_t colon = value.find(':');
    std::string text;
    for (char c : value.substr(colon + 1)) {
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    json += std::string(json.size() > 1 ? ", " : "") + "[\"" + name + "\", " + value.substr(0, colon) + ", \"" + text + "\"]";
  }
  TestSupport::writeFile(work.file("keys.json"), json + "]");
  std::vector<std::string> arguments{TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py",
                                     path,
                                     "--frames",
                                     std::to_string(frames > 0 ? frames : 2),
                                     "--admd-layout",
                                     "3",
                                     "--keys-json",
                                     work.file("keys.json")};
  // Zero frames still asks the generator for 2, but with the fake frame size added; a negative
  // count gives 2 without it.
  if (frames == 0) arguments.insert(arguments.end(), {"--fake-frame-size", "64"});
  ASSERT_EQ(TestSupport::runProgram(arguments), 0);
}

// The generator's camera header repeats its byte pattern every 256 bytes, so
// the first match is its start; the CDL values go to 252 (saturation) and
// from 256 (slope, offset, power).
void writeLookMxf(const std::string& path, const std::string& json, const ClipLook& look) {
  TestSupport::TemporaryFolder work("lumora-lookmxf");
  const std::string config = work.file("clip.json");
  TestSupport::writeFile(config, json);
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/clips/mxfgen/mxfgen.py", config, path,
                                     work.file("manifest.txt")}),
            0);
  // Ten 4-byte floats replace exactly 40 bytes, 252 up to 292, so nothing after them moves. A
  // header not found, or a count other than ten, ends the script with an error that the last
  // ASSERT catches.
  const std::string script =
      "import struct, sys\n"
      "data = bytearray(open(sys.argv[1], 'rb').read())\n"
      "at = data.find(bytes((i * 7) & 0xff for i in range(420)))\n"
      "assert at >= 0\n"
      "v = [float(x) for x in sys.argv[2:]]\n"
      "data[at + 252:at + 292] = struct.pack('<10f', *v)\n"
      "open(sys.argv[1], 'wb').write(data)\n";
  std::vector<std::string> arguments{TestSupport::pythonInterpreter(), "-c", script, path,
                                     std::to_string(look.saturation)};
  // The order must match the header's: slope lands at 256, offset at 268, power at 280.
  // std::to_string keeps six decimals, so finer values are rounded.
  for (const double* triple : {look.slope, look.offset, look.power}) {
    for (int i = 0; i < 3; ++i) arguments.push_back(std::to_string(triple[i]));
  }
  ASSERT_EQ(TestSupport::runProgram(arguments), 0);
}

}  // namespace AppTest
