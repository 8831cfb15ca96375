/*
 * Times producing metadata rows with three benchmarks: conversion alone, conversion after reading
 * a raw frame, and conversion after finding the header among the chunks of DPX user data.
 * cameraHeader gives all three the same bytes, so the differences come from reading. ScratchFile
 * writes its input once and keeps it open, and each pass rewinds it before reading.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDataEntry.h"
#include "metadata/RootInformation.h"
#include "metadata/RawConverterMetaData.h"
#include "metadata/RawHeaderReaders.h"

namespace HeaderRowsBenchCases {

// One camera header turned into rows, from memory and from a raw frame or a
// DPX file in the page cache.
namespace {

KovaRawMeta::KovaFileHeaderV3 cameraHeader() {
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  std::memcpy(header.bytes, "KOVA\x12\x34\x56\x78", 8);
  header.setU32(8, 4096);
  header.setU32(12, 3);
  return header;
}

// Emits the high byte first, whatever the host's byte order: 4136 becomes 00 00 10 28.
void putBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

// A chunk is its size written twice, a name padded with zeros to 32 bytes, then the payload. The
// size includes those 40 leading bytes, so the 4096-byte header makes a chunk of 4136. The name
// must not exceed 32 characters, or the copy runs past id.
void appendChunk(std::string& out, const char* name, const std::string& payload) {
  const uint32_t size = static_cast<uint32_t>(payload.size() + 40);
  putBigEndian(out, size);
  putBigEndian(out, size);
  std::string id(32, '\0');
  std::memcpy(id.data(), name, std::strlen(name));
  out += id + payload;
}

// A big-endian DPX header whose user data holds a renderer chunk, the
// camera header and a snapshot record.
std::string dpxWithChunks() {
  const KovaRawMeta::KovaFileHeaderV3 header = cameraHeader();
  std::string user = std::string("MULTICHUNK USER DATA V1") + std::string(9, '\0');
  // The explicit length of 20 keeps the embedded zeros, which would otherwise end the string at
  // "Gamma=2.4".
  appendChunk(user, "KOVA.RAWRENDERER", std::string(104, 'c') + std::string("Gamma=2.4\0Look=on\0\0", 20));
  appendChunk(user, "KOVA.RAWMETADATAV3", std::string(reinterpret_cast<const char*>(header.bytes), 4096));
  appendChunk(user, "KOVA.KORINMETADATA", std::string(232, '\0'));
  user += std::string(40, '\0');
  std::string head(2048, '\0');
  std::memcpy(head.data(), "SDPX", 4);
  std::string size;
  putBigEndian(size, static_cast<uint32_t>(user.size()));
  // Replaces four bytes with four, so the head stays 2048 bytes long and the user data starts
  // right after it. The size here is 32 + 164 + 4136 + 272 + 40 = 4644.
  head.replace(32, 4, size);
  return head + user;
}

class ScratchFile {
 public:
  // The process id keeps parallel runs apart. Closing the write handle flushes the bytes before
  // the file is reopened for reading.
  explicit ScratchFile(const std::string& bytes)
      : path("/tmp/lumora-bench-header-" + std::to_string(getpid())) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    file = std::fopen(path.c_str(), "rb");
  }
  ~ScratchFile() {
    std::fclose(file);
    std::remove(path.c_str());
  }
  // Lends the handle, positioned at the start; the destructor closes it, so callers must not.
  std::FILE* rewound() const {
    std::rewind(file);
    return file;
  }

 private:
  std::string path;
  std::FILE* file;
};

void BM_RootRowsFromMemory(benchmark::State& state) {
  const KovaRawMeta::KovaFileHeaderV3 header = cameraHeader();
  for (auto _ : state) {
    std::vector<MetaDataEntry> entries;
    KovaRawMeta::rootInformationToEntries(header, entries, state.range(0) != 0);
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_RootRowsFromMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RawFrameToRows(benchmark::State& state) {
  const KovaRawMeta::KovaFileHeaderV3 header = cameraHeader();
  // The 4096 header bytes are followed by 65536 filler bytes standing in for picture data.
  const ScratchFile frame(std::string(reinterpret_cast<const char*>(header.bytes), 4096) + std::string(65536, 'p'));
  for (auto _ : state) {
    KovaRawHeader holder;
    if (readMetadataFromFile(holder, frame.rewound()).isError) state.SkipWithError("read failed");
    std::vector<MetaDataEntry> entries;
    KovaRawMeta::rootInformationToEntries(holder.fileHeaderConst(), entries, false);
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_RawFrameToRows)->Unit(benchmark::kMicrosecond);

void BM_DpxUserDataToRows(benchmark::State& state) {
  const ScratchFile dpx(dpxWithChunks());
  for (auto _ : state) {
    KovaRawHeader holder;
    bool found = false;
    RawConverterMetaData record{};
    std::string text;
    // A read without error that finds no header also counts as a failure.
    if (readMetadataFromDpxFile(holder, found, record, text, dpx.rewound()).isError || !found)
      state.SkipWithError("read failed");
    std::vector<MetaDataEntry> entries;
    KovaRawMeta::rootInformationToEntries(holder.fileHeaderConst(), entries, false);
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_DpxUserDataToRows)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace HeaderRowsBenchCases
