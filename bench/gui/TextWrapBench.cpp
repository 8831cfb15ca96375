#include <benchmark/benchmark.h>

#include <string>

#include "BenchDesktop.h"
#include "gui/Font.h"
#include "gui/MultilineTextField.h"
#include "gui/TextWrap.h"

namespace TextWrapBenchCases {

namespace {

// 10 KB of prose-like words of varied lengths, with a multi-byte letter now
// and then.
std::string tenKilobytes() {
  static const char* const kWords[] = {"colour", "look", "gr\xC3\xA4" "de", "a", "exposure", "of", "highlights",
                                       "the", "camera", "curve"};
  std::string text;
  for (size_t index = 0; text.size() < 10240; ++index) {
    text += kWords[index % std::size(kWords)];
    text += ' ';
  }
  return text;
}

// Wrapping a note of 10 KB into a 400-pixel field, as drawing does on every
// frame.
void BM_WrapTenKilobytes(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  Desktop desktop;
  Gui::MultilineTextField field(desktop.window.get());
  field.resize(416, 300);
  field.setText(tenKilobytes());
  size_t lines = 0;
  for (auto _ : state) {
    lines = field.wrapLines().size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["bytes"] = static_cast<double>(field.getText().size());
}
BENCHMARK(BM_WrapTenKilobytes)->Unit(benchmark::kMicrosecond);

// The same text measured in one line: the floor that wrapping builds on.
void BM_TextWidthTenKilobytes(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  Desktop desktop;
  const std::string text = tenKilobytes();
  Gui::Font* font = desktop.window->getDefaultFont();
  for (auto _ : state) benchmark::DoNotOptimize(font->getTextWidth(text));
}
BENCHMARK(BM_TextWidthTenKilobytes)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace TextWrapBenchCases
