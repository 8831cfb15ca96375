// LUT file reading and writing, timed beside OpenColorIO loading the same files.

#include <benchmark/benchmark.h>

#include <OpenColorIO/OpenColorIO.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "luts/CLUT.h"

namespace LutFileBenchCases {

namespace OCIO = OCIO_NAMESPACE;

namespace {

// A smooth, non-trivial curve per channel, so that every value line differs.
double curve(double x, double gamma) { return std::pow(x, gamma); }

// The directory is made once, on the first call; later calls only append the file name.
std::string benchPath(const std::string& name) {
  static const std::filesystem::path dir = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "lumora-bench-luts";
    std::filesystem::create_directories(path);
    return path;
  }();
  return (dir / name).string();
}

// Writes n * n * n value lines with red changing fastest, the order a .cube file requires. n must
// be at least 2, since the index is divided by n - 1: for n = 33, index 16 becomes 0.5 before the
// curve is applied.
std::string cubeFile(int n) {
  const std::string path = benchPath("bench" + std::to_string(n) + ".cube");
  std::ofstream out(path, std::ios::trunc);
  out << "TITLE \"bench\"\nLUT_3D_SIZE " << n << "\n";
  char line[96];
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) {
        // Values stay within 0 to 1, so a line is 27 characters (three times 8, two spaces and the
        // newline) and fits the buffer.
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", curve(r / (n - 1.0), 0.8), curve(g / (n - 1.0), 1.1),
                      curve(b / (n - 1.0), 1.3));
        out << line;
      }
  return path;
}

// The same curves as the cube file, held as 12-bit integers. Red and green choose the row and blue
// the column: for n = 33, i = 1 and j = 2 give row 35. The cast truncates, so red at i = 16 is
// 4095 * 0.57435 = 2351.96, stored as 2351.
CLUT<RgbTriple<int>> meshLattice(int n) {
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) {
        lattice.m_rows[i * n + j][k] = {static_cast<int>(4095 * curve(i / (n - 1.0), 0.8)),
                                        static_cast<int>(4095 * curve(j / (n - 1.0), 1.1)),
                                        static_cast<int>(4095 * curve(k / (n - 1.0), 1.3))};
      }
  // Must agree with the 4095 scale above, which is the largest 12-bit value.
  lattice.m_bits = 12;
  return lattice;
}

std::string meshFile(int n) {
  const std::string path = benchPath("bench" + std::to_string(n) + ".3dl");
  meshLattice(n).writeToFile(path, 0, 0);
  return path;
}

void readCube(benchmark::State& state) {
  // The file is written before the loop, so only reading is timed.
  const std::string path = cubeFile(33);
  CLUT<RgbTriple<int>> lattice;
  // Sized to the 33 points of the file before the first read.
  lattice.resize(33);
  for (auto _ : state) {
    ErrorValue result = lattice.readCubeFile(path, 65535);
    if (result.isError) state.SkipWithError(result.message.c_str());
    benchmark::DoNotOptimize(lattice.m_data);
  }
}

void readMesh(benchmark::State& state) {
  const std::string path = meshFile(static_cast<int>(state.range(0)));
  CLUT<RgbTriple<int>> lattice;
  for (auto _ : state) {
    ErrorValue result = lattice.readLustreFile(path, 65535);
    if (result.isError) state.SkipWithError(result.message.c_str());
    // Makes the parsed data count as used, so the compiler cannot drop the work.
    benchmark::DoNotOptimize(lattice.m_data);
  }
}

// OpenColorIO keeps loaded files and processors in caches; without them every
// pass reads and parses the file.
void openColorIOLoad(benchmark::State& state, const std::string& path) {
  // CreateRaw returns a read-only config; the cache flags can be changed only on an editable copy.
  OCIO::ConfigRcPtr config = OCIO::Config::CreateRaw()->createEditableCopy();
  config->setProcessorCacheFlags(OCIO::PROCESSOR_CACHE_OFF);
  OCIO::FileTransformRcPtr transform = OCIO::FileTransform::Create();
  transform->setSrc(path.c_str());
  transform->setInterpolation(OCIO::INTERP_LINEAR);
  for (auto _ : state) {
    // Runs inside the timed loop, so the small cost of clearing is part of the result.
    OCIO::ClearAllCaches();
    OCIO::ConstProcessorRcPtr processor = config->getProcessor(transform);
    benchmark::DoNotOptimize(processor.get());
  }
}

void openColorIOCube(benchmark::State& state) {
  openColorIOLoad(state, cubeFile(static_cast<int>(state.range(0))));
}

void openColorIOMesh(benchmark::State& state) {
  openColorIOLoad(state, meshFile(static_cast<int>(state.range(0))));
}

void writeMesh(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Built once outside the loop, which then overwrites one file of its own, apart from those the
  // read benchmarks use.
  CLUT<RgbTriple<int>> lattice = meshLattice(n);
  const std::string path = benchPath("written.3dl");
  for (auto _ : state) {
    ErrorValue result = lattice.writeToFile(path, 0, 0);
    if (result.isError) state.SkipWithError(result.message.c_str());
  }
}

}  // namespace

// The .cube reader takes 33-point files only; 65-point lattices are compared as mesh files.
BENCHMARK(readCube)->Name("Lumora/readCubeFile/33")->Unit(benchmark::kMillisecond);
BENCHMARK(openColorIOCube)->Name("OpenColorIO/cube")->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);
// Takes the same sizes as the OpenColorIO mesh run, so results pair up by argument: 33 means 35937
// lattice points and 65 means 274625.
BENCHMARK(readMesh)->Name("Lumora/readLustreFile")->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);
BENCHMARK(openColorIOMesh)->Name("OpenColorIO/3dl")->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);
BENCHMARK(writeMesh)->Name("Lumora/writeToFile")->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);

}  // namespace LutFileBenchCases
