#include "CameraClipFixtures.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace AppTest {

CameraClips makeCameraClips(const std::string& folder, const std::vector<std::string>& options) {
  std::vector<std::string> arguments{TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/app/camera_clips.py", folder};
  arguments.insert(arguments.end(), options.begin(), options.end());
  if (TestSupport::runProgram(arguments) != 0) throw std::runtime_error("the camera clip generator failed");
  return CameraClips{folder + "/camera.mov", folder + "/camera.mxf", folder + "/foreign.mxf"};
}

const CameraClips& cameraClips() {
  static const std::unique_ptr<TestSupport::TemporaryFolder> folder =
      std::make_unique<TestSupport::TemporaryFolder>("lumora-camera-clips");
  static const CameraClips clips = makeCameraClips(folder->path());
  return clips;
}

namespace {

// The picture's Y'CbCr matrix as zimg names it: BT.709 when the clip says so,
// BT.601 otherwise (untagged camera frames), as our decoder reads them.
std::string zimgMatrix(const std::string& path) {
  std::string colourSpace;
  TestSupport::runProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                           "stream=color_space", "-of", "csv=p=0", path},
                          &colourSpace);
  return colourSpace.rfind("bt709", 0) == 0 ? "709" : "170m";
}

}  // namespace

std::vector<uint16_t> ffmpegFrames(const std::string& path) {
  // zimg rather than swscale: co-sited chroma interpolated linearly, at full
  // precision, as a ProRes decoder is expected to.
  const std::string filter = "zscale=matrixin=" + zimgMatrix(path) +
                             ":rangein=limited:range=full:chromal=left:filter=bilinear,format=gbrp16le";
  std::string output;
  if (TestSupport::runProgram({"ffmpeg", "-v", "error", "-i", path, "-vf", filter, "-f", "rawvideo", "-pix_fmt",
                               "rgb48le", "-"},
                              &output) != 0)
    throw std::runtime_error("ffmpeg cannot decode " + path);
  std::vector<uint16_t> samples(output.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = uint16_t(uint8_t(output[2 * i]) | uint8_t(output[2 * i + 1]) << 8);
  return samples;
}

double psnr16(const uint16_t* a, const uint16_t* b, size_t count) {
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double difference = double(a[i]) - double(b[i]);
    sum += difference * difference;
  }
  if (sum == 0.0) return std::numeric_limits<double>::infinity();
  const double peak = 65535.0;
  return 10.0 * std::log10(peak * peak / (sum / double(count)));
}

}  // namespace AppTest
