#include <benchmark/benchmark.h>
#include <exempi/xmp.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "extractor/MetaDataExtractor.h"
#include "extractor/XmpSidecars.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/xmp/KmcRawHeaderDecoder.h"
#include "metadata/xmp/KovaMetadataContainer.h"
#include "metadata/xmp/XmpPacket.h"
#include "metadata/xmp/XmpToolkit.h"

namespace XmpSidecarBenchCases {

// XMP sidecars written by the extractor (header decoded, packet mapped,
// file written), against exempi serialising the same packet alone.
namespace {

KovaRawMeta::KovaFileHeaderV3 benchHeader() {
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  header.setU32(188, 2);
  header.setU32(200, 0);
  std::memcpy(header.bytes + 760, "VESTA Tiko\0", 11);
  header.setU32(416, 25000);
  header.setU32(420, 25000);
  header.setU32(424, 0x10203012);
  return header;
}

// A folder of its own for the run, removed at exit.
class BenchFolder {
 public:
  BenchFolder() : path(std::filesystem::temp_directory_path() / ("lumora-bench-xmp-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~BenchFolder() { std::filesystem::remove_all(path); }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::filesystem::path path;
};

std::filesystem::path benchFolder() {
  static const BenchFolder folder;
  return folder.path;
}

void BM_WriteXmpSidecar(benchmark::State& state) {
  const KovaRawMeta::KovaFileHeaderV3 header = benchHeader();
  MetaDataExtractor extractor;
  const std::string base = (benchFolder() / "clip").string();
  for (auto _ : state) extractor.xmpSidecars().writeXmpSidecar(header, 0, 0, 1, base, 4);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteXmpSidecar);

// The sidecar's text alone, as the extractor makes it: the header decoded
// into a container and mapped to the XMP packet, no file.
void BM_XmpSidecarPacketOnly(benchmark::State& state) {
  const KovaRawMeta::KovaFileHeaderV3 header = benchHeader();
  const Kmc::XmpToolkitScope toolkit;
  for (auto _ : state) {
    Kmc::KovaMetadataContainer container;
    if (Kmc::decodeRawHeader(container, header, 5).isError) {
      state.SkipWithError("the header did not decode");
      break;
    }
    char* packet = nullptr;
    if (Kmc::writeXmpPacket(&packet, container, 1, 10).isError) {
      state.SkipWithError("the packet was not mapped");
      break;
    }
    benchmark::DoNotOptimize(packet);
    std::free(packet);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_XmpSidecarPacketOnly);

void BM_ExempiSerialiseSamePacket(benchmark::State& state) {
  MetaDataExtractor extractor;
  const std::string base = (benchFolder() / "reference").string();
  extractor.xmpSidecars().writeXmpSidecar(benchHeader(), 0, 0, 1, base, 0);
  const std::string path = base + ".xmp";
  std::string packet;
  {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
      state.SkipWithError("no packet");
      return;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) packet.append(buffer, n);
    std::fclose(file);
  }
  xmp_init();
  XmpPtr xmp = xmp_new(packet.data(), packet.size());
  XmpStringPtr out = xmp_string_new();
  for (auto _ : state) {
    xmp_serialize(xmp, out, XMP_SERIAL_OMITPACKETWRAPPER, 0);
    benchmark::DoNotOptimize(xmp_string_cstr(out));
  }
  xmp_string_free(out);
  xmp_free(xmp);
  xmp_terminate();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExempiSerialiseSamePacket);

}  // namespace

}  // namespace XmpSidecarBenchCases
