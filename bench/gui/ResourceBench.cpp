/*
 * Measures what the built-in images and fonts cost to load, to load and use, and to decode with
 * libpng and FreeType alone. It also compares two ways of building a font's kerning map. The
 * resource table feeds all of these: its entries give the raw bytes, the type and an argument, and
 * they can be read without calling load first. The loading benchmarks need a display, while the
 * reference and kerning ones work on memory alone.
 */
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/ApplicationWindows.h"
#include "gui/Font.h"
#include "gui/FontKerning.h"
#include "gui/KovaResource.h"
#include "gui/Object.h"
#include "gui/Png.h"
#include "BenchHome.h"

namespace ResourceBenchCases {

namespace {

bool haveDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return true;
  state.SkipWithError("no X display (run under xvfb-run)");
  return false;
}

// Encodes one code point as UTF-8, with the lead byte carrying the length mark and each later byte
// six bits. 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC. A code of 0x10000 or more gives an
// empty string, so such characters drop out of the text.
std::string utf8Of(FT_ULong code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | code >> 6);
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | code >> 12);
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

// Every character of the fonts' charmaps, as one text.
std::string everyCharacter(const Gui::KovaResource& resources) {
  // A set, because fonts share many characters: each code enters the text once, in ascending
  // order.
  std::set<FT_ULong> codes;
  for (const auto& [name, entry] : resources.getEntries()) {
    if (entry->type != "Gui::Font") continue;
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Memory_Face(library, entry->data, entry->size, 0, &face);
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    FT_UInt glyph = 0;
    // FreeType reports the end of the charmap by setting the glyph index to 0, so the index and
    // not the code ends the walk.
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0; code = FT_Get_Next_Char(face, code, &glyph))
      codes.insert(code);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  std::string text;
  for (FT_ULong code : codes) text += utf8Of(code);
  return text;
}

// What start-up pays: the table's objects made, images and characters left
// until they are used.
void BM_LoadAllResources(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  useBenchHome();
  Gui::ApplicationWindows application("LumoraBench", nullptr);
  Gui::Object root(&application);
  Gui::KovaResource resources;
  for (auto _ : state) resources.load(&root);
}
BENCHMARK(BM_LoadAllResources)->Unit(benchmark::kMillisecond);

// Loading and then using all of it: every image decoded into its texture and
// every character of every font drawn once (made into its texture and list).
void BM_LoadAndUseAllResources(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  useBenchHome();
  Gui::ApplicationWindows application("LumoraBench", nullptr);
  Gui::Object root(&application);
  Gui::KovaResource resources;
  // Built ahead of the loop, so that walking the charmaps is not timed.
  const std::string text = everyCharacter(resources);
  for (auto _ : state) {
    resources.load(&root);
    for (Gui::Object* child : root.getChildren()) {
      if (auto* image = dynamic_cast<Gui::Png*>(child)) benchmark::DoNotOptimize(image->isValid());
      // Each font draws the union of all the charmaps, including characters that just another font
      // has.
      if (auto* font = dynamic_cast<Gui::Font*>(child)) font->drawTextAt(0, 0, text);
    }
  }
}
BENCHMARK(BM_LoadAndUseAllResources)->Unit(benchmark::kMillisecond);

// Reference: libpng's simplified API on the same images, FreeType alone on
// the same glyphs, no OpenGL.
void BM_LibpngAndFreetypeAlone(benchmark::State& state) {
  const Gui::KovaResource resources;
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    for (const auto& [name, entry] : resources.getEntries()) {
      if (entry->type == "Gui::Png") {
        png_image image{};
        // libpng checks the version before it reads, so it must be set first. The begin call then
        // fills in the width and height.
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, entry->data, entry->size);
        // The format must be chosen before the size is computed: RGBA takes 4 bytes a pixel, so a
        // 10 x 10 image needs 400 bytes.
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        continue;
      }
      // An entry that is not an image is taken as a font. Opening the library and the face is part
      // of the measured time.
      FT_Library library = nullptr;
      FT_Init_FreeType(&library);
      FT_Face face = nullptr;
      FT_New_Memory_Face(library, entry->data, entry->size, 0, &face);
      FT_Select_Charmap(face, FT_ENCODING_UNICODE);
      const int points = std::atoi(entry->argument.c_str());
      // Sizes are in 1/64 point: an argument of 10 gives 640, which at 96 dpi is about 13.3
      // pixels.
      FT_Set_Char_Size(face, points * 64, points * 64, 96, 96);
      FT_UInt glyph = 0;
      for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0; code = FT_Get_Next_Char(face, code, &glyph)) {
        // Each rendered glyph replaces the previous one in the face's slot, so nothing has to be
        // freed here.
        FT_Load_Glyph(face, glyph, FT_LOAD_RENDER);
      }
      FT_Done_Face(face);
      FT_Done_FreeType(library);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LibpngAndFreetypeAlone)->Unit(benchmark::kMillisecond);

// Holds a font face at 10 points for the kerning benchmarks. FreeType reads the font from the
// caller's memory without copying it, so resources must outlive the face; the destructor body runs
// before the members are destroyed, which keeps that order. It owns raw handles, so a copy would
// release them twice.
struct SizedFace {
  SizedFace() {
    // The entry must exist, as its data is read without a check.
    const Gui::ResourceEntry* entry = resources.find("Font10");
    FT_Init_FreeType(&library);
    FT_New_Memory_Face(library, entry->data, entry->size, 0, &face);
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    FT_Set_Char_Size(face, 10 * 64, 10 * 64, 96, 96);
  }
  ~SizedFace() {
    // The face belongs to the library and so is released before it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  Gui::KovaResource resources;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

// The kerning map of one font: every pair of the charmap, beside only the
// pairs the face stores.
void BM_KerningFullWalk(benchmark::State& state) {
  SizedFace sized;
  for (auto _ : state) benchmark::DoNotOptimize(Gui::FontKerning::fullWalk(sized.face));
}
BENCHMARK(BM_KerningFullWalk)->Unit(benchmark::kMillisecond);

void BM_KerningStoredPairs(benchmark::State& state) {
  SizedFace sized;
  for (auto _ : state) benchmark::DoNotOptimize(Gui::FontKerning::storedPairs(sized.face));
}
BENCHMARK(BM_KerningStoredPairs)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ResourceBenchCases
