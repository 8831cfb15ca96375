/*
 * Turns a recipe into a frame and its reference planes by running ffmpeg, and keeps the result
 * both on disk and in a map for the life of the process. fixture() looks in the map first; on a
 * miss it has the movie, the lone frame and the raw planes made in that order, since the last two
 * are cut from the movie. It then reads the size from the frame and slices the raw file into
 * planes. Files are found by recipe name alone, so a changed recipe needs a new name or an emptied
 * folder.
 */
#include "ProResFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "support/ExternalProgram.h"

namespace ProResTest {

namespace {

// 4:4:4 planes are read back at 12 bits and 4:2:2 at 10, whatever depth went into the encoder;
// fixture() sets bits to match.
std::string referenceFormat(const FixtureRecipe& recipe) {
  if (recipe.pixelFormat == "yuva444p10le") return "yuva444p12le";
  if (recipe.pixelFormat == "yuv444p10le") return "yuv444p12le";
  return "yuv422p10le";
}

// Writes to a private name first, so that test programs running at once never
// see half a file.
bool makeAtomically(const std::string& path, const std::vector<std::string>& arguments) {
  // The real extension is repeated at the end because ffmpeg picks the container from it: "a.mov"
  // becomes "a.mov.part123.mov". Staying in the same folder lets the rename replace the target in
  // one step.
  const std::string temporary = path + ".part" + std::to_string(getpid()) + std::filesystem::path(path).extension().string();
  std::vector<std::string> withOutput = arguments;
  withOutput.push_back(temporary);
  if (!runFfmpeg(withOutput)) {
    std::filesystem::remove(temporary);
    return false;
  }
  std::filesystem::rename(temporary, path);
  return true;
}

bool make(const FixtureRecipe& recipe, const std::string& movie, const std::string& frame, const std::string& planes) {
  if (!std::filesystem::exists(movie)) {
    std::vector<std::string> arguments = {
        "-f", "lavfi", "-i", "testsrc2=size=" + std::to_string(recipe.width) + "x" + std::to_string(recipe.height) + ":rate=1",
        "-frames:v", "1"};
    if (!recipe.filter.empty()) arguments.insert(arguments.end(), {"-vf", recipe.filter});
    arguments.insert(arguments.end(), {"-pix_fmt", recipe.pixelFormat, "-c:v", recipe.encoder, "-profile:v",
                                       std::to_string(recipe.profile)});
    arguments.insert(arguments.end(), recipe.options.begin(), recipe.options.end());
    if (!makeAtomically(movie, arguments)) return false;
  }
  // The packet is copied, not encoded again, so the frame holds exactly the bytes the reference
  // planes are decoded from.
  if (!std::filesystem::exists(frame) &&
      !makeAtomically(frame, {"-i", movie, "-c:v", "copy", "-f", "image2", "-update", "1"}))
    return false;
  if (!std::filesystem::exists(planes) &&
      !makeAtomically(planes, {"-i", movie, "-f", "rawvideo", "-pix_fmt", referenceFormat(recipe)}))
    return false;
  return true;
}

std::vector<uint16_t> takePlane(const std::vector<uint8_t>& raw, size_t& offset, size_t samples) {
  std::vector<uint16_t> plane(samples);
  // Samples are little-endian pairs. The bound keeps short input from being overrun: with 3 raw
  // bytes and 2 samples, the second stays 0.
  for (size_t i = 0; i < samples && offset + 2 * i + 1 < raw.size(); ++i)
    plane[i] = uint16_t(raw[offset + 2 * i] | (raw[offset + 2 * i + 1] << 8));
  // The offset moves by the full plane even when data ran out, which lets fixture() notice a raw
  // file of the wrong length.
  offset += 2 * samples;
  return plane;
}

}  // namespace

std::string fixtureFolder() {
  const std::string folder = PRORES_FIXTURE_DIR;
  std::filesystem::create_directories(folder);
  return folder;
}

bool runFfmpeg(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return TestSupport::runProgram(command) == 0;
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

const Fixture& fixture(const FixtureRecipe& recipe) {
  static std::mutex lock;
  static std::map<std::string, Fixture> cache;
  // Held while ffmpeg runs, so two threads wanting one fixture do not both make it. The returned
  // reference outlives the lock because map entries stay put when others are added.
  std::lock_guard<std::mutex> hold(lock);
  auto found = cache.find(recipe.name);
  if (found != cache.end()) return found->second;
  const std::string stem = fixtureFolder() + "/" + recipe.name;
  const std::string movie = stem + ".mov";
  const std::string frame = stem + ".prores";
  const std::string planes = stem + ".raw";
  Fixture made;
  made.width = recipe.width;
  made.height = recipe.height;
  made.is444 = recipe.pixelFormat != "yuv422p10le";
  made.hasAlpha = recipe.pixelFormat == "yuva444p10le";
  made.bits = made.is444 ? 12 : 10;
  if (!make(recipe, movie, frame, planes)) {
    ADD_FAILURE() << "ffmpeg could not make the fixture " << recipe.name;
  } else {
    made.frame = readBytes(frame);
    // ffmpeg may round the size it was asked for; the frame header says what it made.
    if (made.frame.size() >= 20) {
      // Offsets count from the start of the frame, 8 bytes before the frame header. This must come
      // before the plane sizes are worked out.
      made.width = (made.frame[16] << 8) | made.frame[17];
      made.height = (made.frame[18] << 8) | made.frame[19];
    }
    const std::vector<uint8_t> raw = readBytes(planes);
    size_t offset = 0;
    const size_t luma = size_t(made.width) * size_t(made.height);
    const size_t chroma = size_t(made.chromaWidth()) * size_t(made.height);
    made.y = takePlane(raw, offset, luma);
    made.cb = takePlane(raw, offset, chroma);
    made.cr = takePlane(raw, offset, chroma);
    if (made.hasAlpha) made.a = takePlane(raw, offset, luma);
    EXPECT_EQ(offset, raw.size()) << recipe.name;
  }
  return cache.emplace(recipe.name, std::move(made)).first->second;
}

}  // namespace ProResTest
