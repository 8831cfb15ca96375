#include "CameraClipFixtures.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>

#include "support/ExternalProgram.h"
#include "support/FileContents.h"

namespace fs = std::filesystem;

namespace AppTest {

namespace {

const std::string kGenerator = std::string(LUMORA_SOURCE_DIR) + "/tests/app/camera_clips.py";

CameraClips clipsIn(const std::string& folder) {
  return CameraClips{folder + "/camera.mov", folder + "/camera.mxf", folder + "/foreign.mxf"};
}

// The name of a set: a hash of the generators' sources and the options, so
// that a change to either makes a new set. Stable within one build, which is
// all the cache lives for.
std::string setName(const std::vector<std::string>& options) {
  std::vector<fs::path> sources{kGenerator};
  for (const char* generator : {"mxfgen", "qtgen"})
    for (const fs::directory_entry& entry : fs::directory_iterator(std::string(LUMORA_SOURCE_DIR) + "/tests/clips/" + generator))
      if (entry.path().extension() == ".py") sources.push_back(entry.path());
  std::sort(sources.begin(), sources.end());
  std::string all;
  for (const fs::path& source : sources) all += source.filename().string() + '\0' + TestSupport::readFile(source) + '\0';
  for (const std::string& option : options) all += option + '\0';
  char name[32];
  std::snprintf(name, sizeof(name), "set-%016zx", std::hash<std::string>{}(all));
  return name;
}

// Writes the set into a private folder beside its final place and renames it
// there whole, so that a program running beside this one sees either no set
// or a complete one. When two make the same set at once the first rename
// wins; the other's copy is dropped.
void makeSet(const fs::path& final, const std::vector<std::string>& options) {
  std::string pattern = (final.parent_path() / ".partial-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder under " + final.parent_path().string());
  const fs::path partial = pattern;
  std::vector<std::string> arguments{TestSupport::pythonInterpreter(), kGenerator, partial.string()};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const bool made = TestSupport::runProgram(arguments) == 0;
  std::error_code error;
  if (made) fs::rename(partial, final, error);
  fs::remove_all(partial, error);
  if (!made) throw std::runtime_error("the camera clip generator failed");
  if (!fs::is_directory(final)) throw std::runtime_error("cannot keep the camera clips in " + final.string());
}

// The picture's Y'CbCr matrix as zimg names it: BT.709 when the clip says so,
// BT.601 otherwise (untagged camera frames), as our decoder reads them.
std::string zimgMatrix(const std::string& path) {
  std::string colourSpace;
  TestSupport::runProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                           "stream=color_space", "-of", "csv=p=0", path},
                          &colourSpace);
  return colourSpace.rfind("bt709", 0) == 0 ? "709" : "170m";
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
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = uint16_t(uint8_t(output[2 * i]) | uint8_t(output[2 * i + 1]) << 8);
  return samples;
}

}  // namespace

std::string cachedClipFolder(const std::vector<std::string>& options) {
  return cachedClipFolderIn(LUMORA_CAMERA_CLIP_CACHE, options);
}

std::string cachedClipFolderIn(const std::string& root, const std::vector<std::string>& options) {
  fs::create_directories(root);
  const fs::path final = fs::path(root) / setName(options);
  if (!fs::is_directory(final)) makeSet(final, options);
  return final.string();
}

CameraClips makeCameraClips(const std::string& folder, const std::vector<std::string>& options) {
  const CameraClips cached = clipsIn(cachedClipFolder(options));
  const CameraClips copies = clipsIn(folder);
  fs::create_directories(folder);
  for (const auto& [from, to] : {std::pair{cached.cameraMov, copies.cameraMov}, std::pair{cached.cameraMxf, copies.cameraMxf},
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
  if (sum == 0.0) return std::numeric_limits<double>::infinity();
  const double peak = 65535.0;
  return 10.0 * std::log10(peak * peak / (sum / double(count)));
}

}  // namespace AppTest
