#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace AppTest {

struct ClipLook;

// Camera clips of one picture of flat patches, 480 x 270, two frames that
// ffmpeg encoded as ProRes 4444 (chroma at full resolution, so that the
// patches decode flat): the frames a browser tile shows.
class PreviewClips {
 public:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 270;
  static constexpr int kColumns = 4;
  static constexpr int kRows = 2;

  // The encoded frames, made once per build. Throws std::runtime_error.
  PreviewClips();

  // The patch's colour as written, 16-bit RGB; patches count along rows.
  static std::array<uint16_t, 3> patchColour(int patch);
  // The centre of the patch in a picture of the size.
  static std::pair<int, int> patchCentre(int patch, int width, int height);

  // A camera movie with the static keys given as (name, "TYPE:VALUE"), TYPE
  // 0 hexadecimal bytes and 1 text.
  void writeMovie(const std::string& path, const std::vector<std::pair<std::string, std::string>>& keys) const;
  // A camera MXF clip whose header names the look, holds exposure index 800
  // and white balance 5600, the look's CDL and the target colour space; its
  // look block carries a 5-point LUT.
  void writeMxf(const std::string& path, const std::string& lookName, const ClipLook& look,
                uint32_t targetColorSpace) const;

 private:
  // Makes the clip at path: command gives the generator's arguments for a
  // folder holding config.json, into which it writes "clip".
  static void generateOnce(const std::string& path, const std::string& config,
                           const std::function<std::vector<std::string>(const std::string& folder)>& command);

  std::string mStream;
};

}  // namespace AppTest
