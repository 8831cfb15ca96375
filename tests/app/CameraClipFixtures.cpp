/*
 * Provides the camera clips and the reference pictures that tests compare against. A Python
 * generator makes each set in a cache folder keyed by its sources and options, and both the shared
 * clips and the private copies come from there. Reference frames come from ffmpeg, are kept in
 * memory per path, and can be measured against other samples with psnr16.
 */
#include "CameraClipFixtures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>

#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/GeneratedFolder.h"

namespace fs = std::filesystem;

namespace AppTest {

namespace {

const std::string kGenerator = std::string(LUMORA_SOURCE_DIR) + "/tests/app/camera_clips.py";

// Only builds the names; a set made with options may lack some of the files.
CameraClips clipsIn(const std::string& folder) {
  return CameraClips{folder + "/camera.mov", folder + "/camera.mxf", folder + "/foreign.mxf"};
}

// What a set depends on: the generators' sources and the options, so that a
// change to either makes a new set.
std::string setKey(const std::vector<std::string>& options) {
  std::vector<fs::path> sources{kGenerator};
  for (const char* generator : {"mxfgen", "qtgen"}) {
    const fs::path folder = fs::path(LUMORA_SOURCE_DIR) / "tests/clips" / generator;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".py") sources.push_back(entry.path());
  }
  // Directory iteration has no fixed order; unsorted, the same sources could give another key.
  std::sort(sources.begin(), sources.end());
  std::string all;
  for (const fs::path& source : sources)
    all += source.filename().string() + '\0' + TestSupport::readFile(source) + '\0';
  // The closing null byte keeps neighbours apart: "ab", "c" and "a", "bc" give different keys.
  for (const std::string& option : options) all += option + '\0';
  return all;
}

// The picture's Y'CbCr matrix as zimg names it: BT.709 when the clip says so
// (MediaInfo reads an MXF descriptor's coding equations, which ffprobe does
// not report), BT.601 otherwise (untagged frames of 200 lines), as our
// decoder reads them.
std::string zimgMatrix(const std::string& path) {
  std::string matrix;
  TestSupport::runProgram({"mediainfo", "--Inform=Video;%matrix_coefficients%", path}, &matrix);
  return matrix.rfind("BT.709", 0) == 0 ? "709" : "170m";
}

std::vector<uint16_t> decodeWithFfmpeg(const std::string& path) {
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
  // Joins the low byte and then the high byte: 0x34, 0xFF becomes 0xFF34. The uint8_t casts stop
  // bytes from 0x80 up being sign-extended where char is signed.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = uint16_t(uint8_t(output[2 * i]) | uint8_t(output[2 * i + 1]) << 8);
  return samples;
}

}  // namespace

std::string cachedClipFolder(const std::vector<std::string>& options) {
  return cachedClipFolderIn(LUMORA_CAMERA_CLIP_CACHE, options);
}

std::string cachedClipFolderIn(const std::string& root, const std::vector<std::string>& options) {
  // The script gets the folder generatedFolder hands in, then the options; only exit status 0
  // counts as success.
  return TestSupport::generatedFolder(root, setKey(options), [&options](const std::string& folder) {
    std::vector<std::string> arguments{TestSupport::pythonInterpreter(), kGenerator, folder};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return TestSupport::runProgram(arguments) == 0;
  });
}

CameraClips makeCameraClips(const std::string& folder, const std::vector<std::string>& options) {
  const CameraClips cached = clipsIn(cachedClipFolder(options));
  const CameraClips copies = clipsIn(folder);
  fs::create_directories(folder);
  // Clips the options left out are skipped, though the result still names their paths. Overwriting
  // lets the same folder be filled again, where copy_file would otherwise throw.
  for (const auto& [from, to] : {std::pair{cached.cameraMov, copies.cameraMov},
                                 std::pair{cached.cameraMxf, copies.cameraMxf},
                                 std::pair{cached.foreignMxf, copies.foreignMxf}})
    if (fs::exists(from)) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  return copies;
}

const CameraClips& cameraClips() {
  static const CameraClips clips = clipsIn(cachedClipFolder());
  return clips;
}

const std::vector<uint16_t>& ffmpegFrames(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::vector<uint16_t>> decoded;
  // The lock is held through the decode, so a second caller for the same path waits instead of
  // decoding again. The returned reference outlives the lock because later insertions into a
  // std::map do not move its entries. A file changed under the same path still gives the first
  // decode.
  std::lock_guard<std::mutex> lock(mutex);
  auto found = decoded.find(path);
  if (found == decoded.end()) found = decoded.emplace(path, decodeWithFfmpeg(path)).first;
  return found->second;
}

double psnr16(const uint16_t* a, const uint16_t* b, size_t count) {
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double difference = double(a[i]) - double(b[i]);
    sum += difference * difference;
  }
  // Equal runs, and a count of 0, leave here before the division below.
  if (sum == 0.0) return std::numeric_limits<double>::infinity();
  const double peak = 65535.0;
  // Peak squared over the mean squared error: samples all off by 655 give just over 40 dB, all off
  // by 65535 give 0 dB.
  return 10.0 * std::log10(peak * peak / (sum / double(count)));
}

}  // namespace AppTest
