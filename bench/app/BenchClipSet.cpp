/*
 * Makes the clips in the constructor of a function-local static, so the first get() pays for all
 * the encoding and later calls return the same object. The folder name carries the process id,
 * which keeps runs side by side out of each other's files. The destructor deletes the folder when
 * the program exits normally.
 */
#include "BenchClipSet.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "base/ErrorValue.h"
#include "fileio/CDPX.h"

namespace AppBench {

namespace {

constexpr int kClipFrames = 4;

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

const BenchClipSet& BenchClipSet::get() {
  static BenchClipSet clips;
  return clips;
}

BenchClipSet::BenchClipSet()
    : folder(std::filesystem::temp_directory_path() / ("lumora-bench-open-" + std::to_string(getpid()))) {
  std::filesystem::create_directories(folder);
  // The chain stops at the first step that fails, so made is true only when all six clips were
  // written.
  made = makeProRes("3840x2160", mxf(), mov()) && makeProRes("1920x1080", mxfHd(), movHd()) &&
         writeDpx(dpx(), 4096, 2160) && writeDpx(dpxHd(), 1920, 1080);
}

BenchClipSet::~BenchClipSet() { std::filesystem::remove_all(folder); }

bool BenchClipSet::makeProRes(const std::string& size, const std::string& mxfPath, const std::string& movPath) const {
  const std::string source = "-f lavfi -i testsrc2=size=" + size + ":rate=24 -frames:v " +
                             std::to_string(kClipFrames) + " -pix_fmt yuv422p10le ";
  const std::string stream = folder + "/" + size + ".prores";
  const std::string width = size.substr(0, size.find('x'));
  const std::string height = size.substr(size.find('x') + 1);
  // The raw stream has to be written before the generator runs, because the generator reads its
  // frames from that file.
  return run("ffmpeg -v error -y " + source + "-c:v prores_aw -profile:v 3 " + mxfPath) &&
         run("ffmpeg -v error -y " + source + "-c:v prores_ks -profile:v 3 -f rawvideo " + stream) &&
         run(std::string(LUMORA_PYTHON) + " " + LUMORA_SOURCE_DIR + "/tests/clips/qtgen/make_camera_movie.py " +
             movPath + " --frames " + std::to_string(kClipFrames) + " --width " + width + " --height " + height +
             " --rate 24/1 --prores-stream " + stream);
}

bool BenchClipSet::writeDpx(const std::string& path, int width, int height) {
  std::vector<uint16_t> plane(static_cast<size_t>(width) * height);
  // The product is taken before the shift and cut to 16 bits, so sample 0 is 0 and sample 1 is
  // 28403.
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
  std::vector<const uint16_t*> lines;
  for (int y = 0; y < height; ++y) lines.push_back(plane.data() + static_cast<size_t>(y) * width);
  CDPX writer;
  // The same rows are passed three times, once for each channel. A failing Close also counts as a
  // failed write.
  return !writer.Open(nullptr, path, "w").isError &&
         !writer.WriteDPX10BitRGB(lines.data(), lines.data(), lines.data(), height, width, 1, 100).isError &&
         !writer.Close().isError;
}

}  // namespace AppBench
