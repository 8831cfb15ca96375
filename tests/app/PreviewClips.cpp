/*
 * Builds small two-frame camera clips for tests from a grid of flat colour patches. The
 * constructor paints the patches as raw RGB and has ffmpeg encode them to a ProRes stream, whose
 * path the object keeps. Both clip writers describe their header or keys as JSON and pass that
 * stream's path on, so a movie and an MXF clip carry the same pictures. They share one caching
 * step, which runs a Python generator in a folder chosen by a key and copies the result to the
 * caller's path. A generator or encoder that fails ends in a std::runtime_error.
 */
#include "PreviewClips.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "AppTestFiles.h"
#include "ClipLookFiles.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/GeneratedFolder.h"

namespace AppTest {

namespace {

// Ordered along rows: entry 4 is the first patch of the second row. The painting loop and
// patchCentre count the same way.
constexpr uint16_t kPatches[PreviewClips::kColumns * PreviewClips::kRows][3] = {
    {13107, 13107, 13107}, {29491, 29491, 29491}, {45875, 45875, 45875}, {39321, 19660, 13107},
    {13107, 32767, 39321}, {26214, 26214, 9830},  {22937, 13107, 32767}, {36044, 36044, 19660}};

// The message reads the first two arguments, so the list needs at least two entries.
void run(const std::vector<std::string>& arguments) {
  if (TestSupport::runProgram(arguments) != 0) throw std::runtime_error("failed: " + arguments[0] + " " + arguments[1]);
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Only quotes and backslashes are escaped, so the text must hold no control characters if the
    // JSON is to stay valid.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

uint32_t floatBits(double value) {
  const float single = static_cast<float>(value);
  uint32_t bits = 0;
  // Copies the bit pattern instead of converting the number: 1.0 gives 0x3f800000, not 1.
  std::memcpy(&bits, &single, sizeof(bits));
  return bits;
}

// Little-endian words of the text, NUL-filled, as the header stores it.
std::vector<uint32_t> textWords(const std::string& text, size_t words) {
  std::string bytes = text;
  // Also cuts longer text: with 8 words, only the first 32 bytes remain, and text that fills them
  // has no NUL after it.
  bytes.resize(words * 4, '\0');
  std::vector<uint32_t> out(words);
  for (size_t i = 0; i < words; ++i) {
    // Starts at the highest byte so that the first character ends up lowest: "ABCD" becomes
    // 0x44434241.
    for (int b = 3; b >= 0; --b) out[i] = out[i] << 8 | uint8_t(bytes[i * 4 + size_t(b)]);
  }
  return out;
}

}  // namespace

std::array<uint16_t, 3> PreviewClips::patchColour(int patch) {
  // No range check: patch must be 0 to 7.
  return {kPatches[patch][0], kPatches[patch][1], kPatches[patch][2]};
}

std::pair<int, int> PreviewClips::patchCentre(int patch, int width, int height) {
  const int column = patch % kColumns;
  const int row = patch / kColumns;
  // The centre lies an odd number of half cells from the edge, rounded down. Patch 5 at 480 x 270
  // is column 1, row 1: 3 * 480 / 8 = 180 and 3 * 270 / 4 = 202.
  return {(2 * column + 1) * width / (2 * kColumns), (2 * row + 1) * height / (2 * kRows)};
}

PreviewClips::PreviewClips() {
  std::string raw(size_t(kWidth) * kHeight * 6 * 2, '\0');
  for (int frame = 0; frame < 2; ++frame) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Multiplying before dividing keeps the integer scaling exact: x 119 is still column 0 and
        // x 120 is column 1, while row 1 starts at y 135.
        const int patch = (y * kRows / kHeight) * kColumns + x * kColumns / kWidth;
        for (int c = 0; c < 3; ++c) {
          const size_t at = ((size_t(frame) * kHeight + size_t(y)) * kWidth + size_t(x)) * 6 + size_t(c) * 2;
          // Low byte first, as rgb48le expects: 22937 (0x5999) is stored as 0x99, 0x59.
          raw[at] = char(kPatches[patch][c] & 0xff);
          raw[at + 1] = char(kPatches[patch][c] >> 8);
        }
      }
    }
  }
  // Encoded once per build: the pictures and the encoder's arguments are all
  // the stream depends on.
  const auto encode = [](const std::string& in) -> std::vector<std::string> {
    return {"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb48le", "-s",
            std::to_string(kWidth) + "x" + std::to_string(kHeight), "-r", "24", "-i", in + "/patches.rgb", "-c:v",
            "prores_ks", "-profile:v", "4", "-pix_fmt", "yuv444p10le", "-f", "rawvideo", in + "/patches.prores"};
  };
  std::string key = raw;
  // Built without a folder, the arguments give the same key wherever the files are generated. The
  // NUL keeps neighbouring arguments from running together.
  for (const std::string& argument : encode("")) key += '\0' + argument;
  mStream = TestSupport::generatedFolder(fixtureCache(), key, [&](const std::string& into) {
    TestSupport::writeFile(into + "/patches.rgb", raw);
    run(encode(into));
    return true;
  }) + "/patches.prores";
}

// The keys go through a JSON file: a LUT's value is longer than one program
// argument may be.
void PreviewClips::writeMovie(const std::string& path,
                              const std::vector<std::pair<std::string, std::string>>& keys) const {
  std::string json = "[";
  for (const auto& [name, value] : keys) {
    // Only the first colon separates: "1:a:b" gives type 1, written as a bare number, and the text
    // "a:b". A value needs its colon, or the whole of it lands in both places.
    const size_t colon = value.find(':');
    json += std::string(json.size() > 1 ? ", " : "") + "[" + quoted(name) + ", " + value.substr(0, colon) + ", " +
            quoted(value.substr(colon + 1)) + "]";
  }
  // The stream's path is among the arguments and so becomes part of the key.
  generateOnce(path, json + "]", [this](const std::string& folder) -> std::vector<std::string> {
    return {TestSupport::pythonInterpreter(), std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py",
            folder + "/clip", "--frames", "2", "--width", std::to_string(kWidth), "--height",
            std::to_string(kHeight), "--rate", "24/1", "--prores-stream", mStream, "--codec", "ap4h", "--keys-json",
            folder + "/config.json"};
  });
}

void PreviewClips::writeMxf(const std::string& path, const std::string& lookName, const ClipLook& look,
                            uint32_t targetColorSpace) const {
  // Pairs of byte offset and 32-bit value; fractional values go in as float bits.
  std::vector<std::pair<int, uint32_t>> words = {
      {20, kWidth}, {24, kHeight}, {92, 5600}, {116, 800}, {188, targetColorSpace}, {252, floatBits(look.saturation)}};
  const std::vector<uint32_t> name = textWords(lookName, 8);
  // Eight words from 204 end before 236, clear of the saturation at 252.
  for (size_t i = 0; i < name.size(); ++i) words.emplace_back(204 + int(i) * 4, name[i]);
  int at = 256;
  // The offset runs on across the three triples: slope from 256, offset from 268, power from 280.
  for (const double* triple : {look.slope, look.offset, look.power}) {
    for (int c = 0; c < 3; ++c, at += 4) words.emplace_back(at, floatBits(triple[c]));
  }
  std::string headerWords;
  for (const auto& [offset, value] : words)
    headerWords += std::string(headerWords.empty() ? "" : ", ") + "\"" + std::to_string(offset) + "\": " +
                   std::to_string(value);
  // ffmpeg made the pictures from RGB with its default BT.601 matrix: the
  // descriptor says so, as the decoder follows it.
  const std::string config = R"({"essence": "prores", "frames": 2, "rate": [24, 1], "size": [)" +
                             std::to_string(kWidth) + ", " + std::to_string(kHeight) + R"(], "pictures": )" +
                             quoted(mStream) + R"(, "prores_variant": 5, "equations": "equations_601", "channels": 0, "header_words": {)" +
                             headerWords + R"(}, "video_parameters": false, "luts": [null, null, 5, null]})";
  // Here the stream's path reaches the key through the configuration, not the arguments.
  generateOnce(path, config, [](const std::string& folder) -> std::vector<std::string> {
    return {TestSupport::pythonInterpreter(), std::string(LUMORA_SOURCE_DIR) + "/tests/clips/mxfgen/mxfgen.py",
            folder + "/config.json", folder + "/clip", folder + "/clip.manifest"};
  });
}

// Tests ask for the same clip again and again (a movie without keys, the
// same look): the clip depends only on the generators, their arguments and
// the configuration, so it is made once per build and copied to its place.
void PreviewClips::generateOnce(const std::string& path, const std::string& config,
                                const std::function<std::vector<std::string>(const std::string&)>& command) {
  std::vector<std::filesystem::path> sources;
  for (const char* generator : {"qtgen", "mxfgen"}) {
    const std::filesystem::path folder = std::filesystem::path(LUMORA_SOURCE_DIR) / "tests/clips" / generator;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".py") sources.push_back(entry.path());
  }
  // Directory order is unspecified; without sorting, the same sources could give different keys.
  std::sort(sources.begin(), sources.end());
  std::string key = config;
  // The contents count, so editing a script of either generator makes both kinds of clip anew.
  for (const std::filesystem::path& source : sources) key += '\0' + TestSupport::readFile(source);
  // The command is called here for the key and again for the real run, so it must depend on
  // nothing but its folder.
  for (const std::string& argument : command("")) key += '\0' + argument;
  const std::string folder = TestSupport::generatedFolder(fixtureCache(), key, [&](const std::string& into) {
    // Written before the run, because the command names this file as its input.
    TestSupport::writeFile(into + "/config.json", config);
    run(command(into));
    return true;
  });
  // The caller gets its own copy and may change it without touching the kept clip. The target's
  // folder must already exist.
  std::filesystem::copy_file(folder + "/clip", path, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace AppTest
