#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "extractor/CsvReport.h"
#include "extractor/MetaDataExtractor.h"
#include "metadata/MetaDataGroup.h"

namespace CsvReportBenchCases {

// The CSV report of a 100,000-frame clip with 300 columns: the rows built
// from groups, the report written (rows split, progress per row, file), and
// write() of the same bytes into a file as the floor.
namespace {

constexpr int kRows = 100000;
constexpr int kGroups = 12;
constexpr int kEntriesPerGroup = 25;  // 300 columns

std::vector<MetaDataGroup> frameGroups() {
  std::vector<MetaDataGroup> groups;
  for (int g = 0; g < kGroups; ++g) {
    groups.emplace_back("Group " + std::to_string(g));
    for (int e = 0; e < kEntriesPerGroup; ++e) {
      const int kind = e % 4;
      const std::string value = kind == 0   ? "--"
                                : kind == 1 ? std::to_string(1000 + e * 7)
                                : kind == 2 ? "0.437500"
                                            : "Stage 4, Hall \"B\"";  // quoted in the report
      groups.back().entries.emplace_back("Field " + std::to_string(g) + "." + std::to_string(e), value, "", "",
                                         MetaDataEntry::Attributes{});
    }
  }
  return groups;
}

struct Report {
  Report() : folder(std::filesystem::temp_directory_path() / ("lumora-bench-csv-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder);
    MetaDataExtractor extractor;
    const auto groups = frameGroups();
    std::ostringstream out;
    columns.push_back("Index");
    for (uint32_t frame = 0; frame < kRows; ++frame)
      CsvReport(extractor.parts()).writeFrameValueRow(frame, groups, out, columns, keys);
    rows = out.str();
  }
  ~Report() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  std::vector<std::string> columns;
  std::vector<std::string> keys;
  std::string rows;
};

Report& report() {
  static Report r;
  return r;
}

void BM_FrameValueRows(benchmark::State& state) {
  MetaDataExtractor extractor;
  const auto groups = frameGroups();
  std::vector<std::string> names, keys;
  uint32_t frame = 1;
  std::ostringstream out;
  for (auto _ : state) {
    out.str(std::string());
    for (int i = 0; i < 1000; ++i) CsvReport(extractor.parts()).writeFrameValueRow(frame++, groups, out, names, keys);
    benchmark::DoNotOptimize(out.tellp());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_WriteCsvReport(benchmark::State& state) {
  Report& r = report();
  const std::string path = (r.folder / "report.csv").string();
  MetaDataExtractor extractor;
  for (auto _ : state) {
    state.PauseTiming();
    std::istringstream data(r.rows);
    state.ResumeTiming();
    CsvReport(extractor.parts()).writeCsvReport(path, r.columns, r.keys, data);
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(r.rows.size()));
}

// /1: also fsync() into a temporary name and rename() over the report, as
// the report itself is saved, so that a crash never leaves half a file.
void BM_WriteSameBytes(benchmark::State& state) {
  Report& r = report();
  const std::string path = (r.folder / "plain.csv").string();
  const std::string temporary = path + ".tmp";
  const bool safe = state.range(0) == 1;
  for (auto _ : state) {
    const int fd = ::open((safe ? temporary : path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t done = 0;
    while (fd >= 0 && done < r.rows.size()) {
      const ssize_t n = ::write(fd, r.rows.data() + done, r.rows.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (fd >= 0 && safe) ::fsync(fd);
    if (fd >= 0) ::close(fd);
    if (safe) std::filesystem::rename(temporary, path);
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(r.rows.size()));
}

}  // namespace

BENCHMARK(BM_FrameValueRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCsvReport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteSameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace CsvReportBenchCases
