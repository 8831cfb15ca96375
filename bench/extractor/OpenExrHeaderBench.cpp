#include <benchmark/benchmark.h>

#include <OpenEXR/ImfFloatAttribute.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfIntAttribute.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfStringAttribute.h>
#include <OpenEXR/ImfThreading.h>
#include <OpenEXR/ImfTimeCodeAttribute.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "extractor/MetaDataExtractor.h"
#include "extractor/OpenExrUtil.h"
#include "metadata/MetaDataGroup.h"

namespace OpenExrHeaderBenchCases {

// The camera groups of one OpenEXR header in the page cache, against opening
// the same header with the library alone.
namespace {

// A small frame with a camera's usual attributes, removed at exit.
class CameraFrame {
 public:
  CameraFrame() : path("/tmp/lumora-bench-" + std::to_string(getpid()) + ".exr") {
    Imath::Box2i window({0, 0}, {63, 31});
    Imf::Header header(window, window);
    header.insert("timeCode", Imf::TimeCodeAttribute(Imf::TimeCode(1, 2, 3, 4)));
    header.insert("reelName", Imf::StringAttribute("A001"));
    header.insert("cameraIdentifier", Imf::StringAttribute("ABCDEFG"));
    header.insert("capDate", Imf::StringAttribute("2019:05:06 10:11:12"));
    header.insert("com.kova.camera.LensLinearIris", Imf::FloatAttribute(4.0f));
    header.insert("com.kova.camera.FrmLn1ALeft", Imf::IntAttribute(12));
    header.insert("com.kova.camera.FrmLn1AName", Imf::StringAttribute("Wide"));
    std::vector<Imf::Rgba> pixels(64 * 32);
    Imf::RgbaOutputFile out(path.c_str(), header, Imf::WRITE_RGBA);
    out.setFrameBuffer(pixels.data(), 1, 64);
    out.writePixels(32);
  }
  ~CameraFrame() { unlink(path.c_str()); }
  const std::string path;
};

const CameraFrame& frame() {
  static const CameraFrame file;
  return file;
}

void BM_ExtractMetaData(benchmark::State& state) {
  MetaDataExtractor extractor;
  for (auto _ : state) {
    std::vector<MetaDataGroup> groups;
    OpenExrUtil(frame().path, &extractor, extractor.getFramelineOutput()).extractMetaData(groups);
    benchmark::DoNotOptimize(groups.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExtractMetaData);

void BM_OpenHeaderOnly(benchmark::State& state) {
  for (auto _ : state) {
    Imf::InputFile file(frame().path.c_str(), Imf::globalThreadCount());
    benchmark::DoNotOptimize(&file.header());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenHeaderOnly);

}  // namespace

}  // namespace OpenExrHeaderBenchCases
