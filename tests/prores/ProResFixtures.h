#pragma once

// ProRes frames made by Debian's ffmpeg as a black box, with ffmpeg's own
// decoded planes as the reference. Made once into the build folder.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace ProResTest {

struct FixtureRecipe {
  std::string name;  // unique; names the cached files
  std::string encoder = "prores_ks";
  int profile = 3;
  int width = 64;
  int height = 48;
  std::string pixelFormat = "yuv422p10le";  // yuv444p10le or yuva444p10le for 4444
  std::string filter;                       // -vf chain, empty for none
  std::vector<std::string> options;         // further encoder options
};

// Test parameters print as their names, not as their bytes.
inline void PrintTo(const FixtureRecipe& recipe, std::ostream* os) { *os << recipe.name; }

struct Fixture {
  std::vector<uint8_t> frame;
  int width = 0;
  int height = 0;
  bool is444 = false;
  bool hasAlpha = false;
  int bits = 10;  // precision of the reference planes
  std::vector<uint16_t> y, cb, cr, a;
  int chromaWidth() const { return is444 ? width : (width + 1) / 2; }
};

// The cached fixture; fails the calling test when ffmpeg cannot make it.
const Fixture& fixture(const FixtureRecipe& recipe);

// The folder the fixtures are cached in.
std::string fixtureFolder();

// Runs ffmpeg with the arguments after "ffmpeg -v error -y"; true on success.
bool runFfmpeg(const std::vector<std::string>& arguments);

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace ProResTest
