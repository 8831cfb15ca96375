// 100 MB read through the compressed file system beside plain gzread and
// BZ2_bzread loops over the same files, and an FTP RETR of 100 MB over the
// loopback through fileRead beside curl fetching it from the same server.

#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fileio/FileSystemBgzFile.h"
#include "fileio/FileSystemUrl.h"
#include "fileio/FtpClient.h"
#include "support/BackgroundProgram.h"
#include "support/ExternalProgram.h"

namespace CompressedAndFtpBenchCases {

namespace {

constexpr int64_t kSize = 100 << 20;
constexpr int kBlock = 1 << 20;

std::string benchFolder() {
  static const std::string folder = [] {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "lumora-bench-compressed";
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder;
}

// Picture-like bytes: compressible, but not a single repeated value.
std::vector<char> block(int index) {
  std::vector<char> bytes(kBlock);
  for (int i = 0; i < kBlock; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((i / 7 + index * 13 + (i >> 11)) & 0xff);
  return bytes;
}

// Written once through the compressed file system itself.
const std::string& compressedFile(const char* name) {
  static std::string paths[2];
  std::string& path = paths[std::string(name).find("bz2") != std::string::npos ? 1 : 0];
  if (path.empty()) {
    path = benchFolder() + "/" + name;
    if (!std::filesystem::exists(path)) {
      FileSystemBgzFile fs;
      fs.openUrl(benchFolder(), false, 0777);
      fs.fileOpen(name, 1, 0777);
      for (int i = 0; i < kSize / kBlock; ++i) {
        const std::vector<char> bytes = block(i);
        fs.fileWrite(bytes.data(), -1, kBlock);
      }
      fs.fileClose();
    }
  }
  return path;
}

void readThroughFileSystem(benchmark::State& state, const char* name) {
  const std::string& path = compressedFile(name);
  std::vector<char> buffer(kBlock);
  for (auto _ : state) {
    FileSystemBgzFile fs;
    fs.fileOpen(path.c_str(), 0, 0777);
    for (int64_t done = 0; done < kSize; done += kBlock)
      if (fs.fileRead(buffer.data(), -1, kBlock).isError) state.SkipWithError("read failed");
    fs.fileClose();
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_BgzFileGzip(benchmark::State& state) { readThroughFileSystem(state, "big.gz"); }
void BM_BgzFileBzip2(benchmark::State& state) { readThroughFileSystem(state, "big.bz2"); }

void BM_PlainGzread(benchmark::State& state) {
  const std::string& path = compressedFile("big.gz");
  std::vector<char> buffer(kBlock);
  for (auto _ : state) {
    gzFile file = gzopen(path.c_str(), "rb");
    while (gzread(file, buffer.data(), kBlock) > 0) {
    }
    gzclose(file);
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_PlainBzread(benchmark::State& state) {
  const std::string& path = compressedFile("big.bz2");
  std::vector<char> buffer(kBlock);
  for (auto _ : state) {
    BZFILE* file = BZ2_bzopen(path.c_str(), "rb");
    while (BZ2_bzread(file, buffer.data(), kBlock) > 0) {
    }
    BZ2_bzclose(file);
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

int silent(const char*, ...) { return 1; }

// A local pyftpdlib server serving one 100 MB file, started once.
struct FtpFixture {
  FtpFixture() {
    home = benchFolder() + "/ftp-home";
    std::filesystem::create_directories(home);
    const std::string file = home + "/big.bin";
    if (!std::filesystem::exists(file)) {
      FILE* out = std::fopen(file.c_str(), "wb");
      for (int i = 0; i < kSize / kBlock; ++i) std::fwrite(block(i).data(), 1, kBlock, out);
      std::fclose(out);
    }
    server = std::make_unique<TestSupport::BackgroundProgram>(
        std::vector<std::string>{TestSupport::pythonInterpreter(), LUMORA_SOURCE_DIR "/tests/fileio/FtpTestServer.py",
                                 "--home", home},
        benchFolder() + "/ftp-server.log");
    port = server->readLine();
    FtpSetTracePrinter(silent);
  }
  std::string home;
  std::unique_ptr<TestSupport::BackgroundProgram> server;
  std::string port;
};

FtpFixture& ftp() {
  static FtpFixture fixture;
  return fixture;
}

void BM_FtpRetrFileRead(benchmark::State& state) {
  FtpFixture& server = ftp();
  std::vector<char> buffer(static_cast<size_t>(kSize));
  FileSystemUrl fs;
  if (fs.openUrl("ftp://user:Secr3tWord@127.0.0.1:" + server.port + "/", false, 0777).isError)
    state.SkipWithError("no FTP server");
  for (auto _ : state) {
    fs.fileOpen("big.bin", 0, 0777);
    if (fs.fileRead(buffer.data(), 0, kSize).isError) state.SkipWithError("RETR failed");
    fs.fileClose();
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_FtpRetrCurl(benchmark::State& state) {
  FtpFixture& server = ftp();
  const std::string url = "ftp://user:Secr3tWord@127.0.0.1:" + server.port + "/big.bin";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (TestSupport::runProgram({"curl", "-s", "-o", "/dev/null", url}) != 0) state.SkipWithError("curl failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

}  // namespace

BENCHMARK(BM_BgzFileGzip)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGzread)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BgzFileBzip2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBzread)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FtpRetrFileRead)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FtpRetrCurl)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace CompressedAndFtpBenchCases
