/*
 * Compares the GUI's own UTF-8 decoder with iconv over one shared text of about 10 MB. Both report
 * bytes of input per second, so their rates can be set side by side.
 */
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "gui/Utf8.h"

namespace Utf8BenchCases {

namespace {

// 10 MB of text mixing ASCII, Latin accents, symbols and emoji.
const std::string& mixedText() {
  static const std::string text = [] {
    const std::string piece = "Grade shot 12 \xC3\xA9t\xC3\xA9 \xE2\x82\xAC 3\xC2\xB0 \xE2\x86\x92 look \xF0\x9F\x8E\xAC ";
    std::string all;
    while (all.size() < 10u * 1024 * 1024) all += piece;
    // Whole pieces are appended, so the text may run slightly past 10 MB but never ends inside a
    // character.
    return all;
  }();
  return text;
}

void BM_Utf8Next(benchmark::State& state) {
  const std::string& text = mixedText();
  for (auto _ : state) {
    long sum = 0;
    unsigned int count = 1;
    // The decoder reports through count how many bytes it used; a count of 0 would keep the loop
    // in place.
    for (size_t at = 0; at < text.size(); at += count) sum += Gui::utf8Next(text.data() + at, text.size() - at, count);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8Next)->Unit(benchmark::kMillisecond);

// Reference: glibc's iconv from UTF-8 to UTF-32 over the same bytes.
void BM_IconvUtf8ToUtf32(benchmark::State& state) {
  const std::string& text = mixedText();
  // An ASCII byte grows to 4 bytes, the largest growth possible.
  std::vector<char> out(text.size() * 4);
  iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
  for (auto _ : state) {
    // iconv moves the pointers and lowers the counts, so each round sets them afresh.
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* to = out.data();
    size_t outLeft = out.size();
    iconv(converter, &in, &inLeft, &to, &outLeft);
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(converter);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IconvUtf8ToUtf32)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace Utf8BenchCases
