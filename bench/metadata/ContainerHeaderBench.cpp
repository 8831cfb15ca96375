// Decoding a camera header into the metadata container and encoding it back,
// in headers per second, and what building an enumeration table for each
// lookup would cost beside looking up in a table built once.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "metadata/KovaFileHeaderV3.h"
#include "metadata/xmp/KmcEnumTable.h"
#include "metadata/xmp/KmcRawHeaderDecoder.h"
#include "metadata/xmp/KmcRawHeaderEncoder.h"
#include "metadata/xmp/KovaMetadataContainer.h"

namespace ContainerHeaderBenchCases {

namespace {

// Copies the terminating zero too, so "Look" at 204 fills bytes 204 to 208 and the bytes after it
// keep their earlier content. There is no bounds check: offset plus length plus one must stay
// within the header.
void putText(KovaRawMeta::KovaFileHeaderV3& h, int offset, const char* text) {
  std::memcpy(h.bytes + offset, text, std::strlen(text) + 1);
}

// A recording with the fields a camera fills in.
KovaRawMeta::KovaFileHeaderV3 cameraHeader() {
  KovaRawMeta::KovaFileHeaderV3 h;
  // Has to come first: fields not written below keep all bits set instead of holding random stack
  // content.
  std::memset(h.bytes, 0xFF, sizeof h.bytes);
  const std::pair<int, uint32_t> words[] = {
      {20, 4096},   {24, 2160},       {88, 3},       {92, 5600},   {116, 800},   {188, 2},     {192, 2},
      {200, 0},     {236, 2},         {248, 0},      {304, 3},     {316, 0x47524247},          {356, 4},
      {360, 7},     {364, 1234},      {368, 4321},   {372, 0x41424344},          {376, 'A'},   {380, 0x20190504},
      {384, 0x09070300},              {388, 0x0530}, {392, 0},     {396, 20833}, {400, 180000}, {416, 23976},
      {420, 24000}, {424, 0x01000000}, {428, 86400}, {432, 23976}, {708, 2},     {880, 200},   {884, 1},
      {888, 2500},  {892, 35000},     {896, 98765},  {900, 2800},  {1084, 1},    {1088, 481375000},
      {1092, 1},    {1096, 115755000}, {1124, 0},    {1128, 0},    {1268, 1},    {2516, 3},    {2520, 1},
      {2528, 1}};
  for (const auto& [offset, value] : words) h.setU32(offset, value);
  // Twelve floats from offset 128 to 175, forming a 3 by 4 identity matrix in row order: i = 0, 5
  // and 10 get 1, at offsets 128, 148 and 168.
  for (int i = 0; i < 12; ++i) h.setF32(128 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
  h.setF32(96, 0.0f);
  h.setF32(196, 1.0f);
  putText(h, 204, "Look");
  putText(h, 676, "Codex Digital;1234;5.SIM2.0");
  putText(h, 760, "VESTA Tiko");
  putText(h, 920, "Cooke Prime 32");
  putText(h, 1272, "A001");
  putText(h, 1280, "12A");
  putText(h, 1296, "3");
  putText(h, 1432, "Operator:Ann;Location:Set 4");
  return h;
}

void BM_DecodeRawHeader(benchmark::State& state) {
  const KovaRawMeta::KovaFileHeaderV3 header = cameraHeader();
  for (auto _ : state) {
    // A new container for each pass, so that no pass decodes over the values of the one before;
    // building and destroying it is timed as well.
    Kmc::KovaMetadataContainer container;
    benchmark::DoNotOptimize(Kmc::decodeRawHeader(container, header, int32_t(state.range(0))));
  }
  state.SetItemsProcessed(state.iterations());
}
// The argument goes to decodeRawHeader as its last parameter, so the two runs decode identical
// bytes with 5 and with 9.
BENCHMARK(BM_DecodeRawHeader)->Arg(5)->Arg(9);

void BM_EncodeRawHeader(benchmark::State& state) {
  Kmc::KovaMetadataContainer container;
  // Filled once before timing starts, leaving only the encoder in the loop.
  Kmc::decodeRawHeader(container, cameraHeader(), 5);
  KovaRawMeta::KovaFileHeaderV3 header = cameraHeader();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Kmc::encodeRawHeader(container, header));
    // DoNotOptimize covers just the returned value; this makes the bytes written into the header
    // count as used too.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeRawHeader);

void BM_DecodeAndEncodeRawHeader(benchmark::State& state) {
  const KovaRawMeta::KovaFileHeaderV3 header = cameraHeader();
  // A separate copy takes the output, so the source header stays unchanged and each pass decodes
  // the same input.
  KovaRawMeta::KovaFileHeaderV3 encoded = header;
  for (auto _ : state) {
    Kmc::KovaMetadataContainer container;
    Kmc::decodeRawHeader(container, header, 5);
    benchmark::DoNotOptimize(Kmc::encodeRawHeader(container, encoded));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeAndEncodeRawHeader);

// The target colour-space table, built for one lookup against built once.
void BM_EnumTableBuiltPerLookup(benchmark::State& state) {
  std::vector<std::string> messages;
  for (auto _ : state) {
    // Constructed inside the loop on purpose: each pass pays for building and destroying nine
    // entries to do a single lookup.
    const Kmc::EnumTable table{{0, "REC-709"},     {1, "P3-DCI"},       {2, "NacreWGam"},
                               {3, "LinNative"},   {4, "NacreFilm"},    {5, "NacreNative"},
                               {6, "REC-2100-PQ"}, {7, "REC-2100-HLG"}, {0x30323032, "REC-2020"}};
    uint32_t value = 0;
    benchmark::DoNotOptimize(table.lookupValue("NacreFilm", value, "target color space", messages));
  }
}
BENCHMARK(BM_EnumTableBuiltPerLookup);

// Looks up the same name with the same arguments as the benchmark above, so the difference between
// the two is the price of building the table.
void BM_EnumTableBuiltOnce(benchmark::State& state) {
  std::vector<std::string> messages;
  for (auto _ : state) {
    uint32_t value = 0;
    benchmark::DoNotOptimize(
        Kmc::EnumTables::targetColorSpace().lookupValue("NacreFilm", value, "target color space", messages));
  }
}
BENCHMARK(BM_EnumTableBuiltOnce);

}  // namespace

}  // namespace ContainerHeaderBenchCases
