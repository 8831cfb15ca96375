/*
 * Checks the widths and kerning of Gui::Font against a python script and against FreeType itself.
 * The FontTest fixture reads the font file and leaves the size to the test, so load() comes before
 * measuring except where the empty font is the subject. Text widths are expected to be the sum of
 * character widths and kerning offsets, rounded up once at the end. FontKerningTest stands apart:
 * it opens its own FreeType face and compares two ways of collecting kerning pairs.
 */
#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GlObjectFixture.h"
#include "gui/Font.h"
#include "gui/FontKerning.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/ThrownMessage.h"

namespace {

const std::string kRegular = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf";

std::vector<unsigned char> fontFile(const std::string& path) {
  const std::string bytes = TestSupport::readFile(path);
  return {bytes.begin(), bytes.end()};
}

class FontTest : public GuiTest::GlObjectTest {
 protected:
  void SetUp() override {
    GuiTest::GlObjectTest::SetUp();
    // A skip inside the base SetUp() returns from that function alone, so without this check the
    // font would be built for a test that is not going to run.
    if (IsSkipped()) return;
    mBytes = fontFile(kRegular);
    ASSERT_FALSE(mBytes.empty());
    mFont = std::make_unique<Gui::Font>(mRoot.get());
  }
  void TearDown() override {
    // The font was built with mRoot from the base fixture, so it goes before the base tears down.
    mFont.reset();
    GuiTest::GlObjectTest::TearDown();
  }

  void load(int size) { mFont->load(mBytes.data(), static_cast<int>(mBytes.size()), size); }

  // Kept as a member so that the pointer given to load() stays valid for the whole test.
  std::vector<unsigned char> mBytes;
  std::unique_ptr<Gui::Font> mFont;
};

TEST_F(FontTest, AdvancesAndKerningAgreeWithFontTools) {
  for (int size : {10, 28}) {
    SCOPED_TRACE(size);
    load(size);
    std::string output;
    ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                       std::string(LUMORA_SOURCE_DIR) + "/tests/gui/scripts/font_metrics.py", kRegular,
                                       std::to_string(size)},
                                      &output),
              0);
    std::istringstream lines(output);
    std::string kind;
    size_t advances = 0;
    size_t pairs = 0;
    std::string kerned;
    // A line marked "A" holds a character code and its advance; other lines hold the left and
    // right codes of a pair and its offset.
    while (lines >> kind) {
      if (kind == "A") {
        int code = 0;
        double advance = 0;
        lines >> code >> advance;
        // The font gives the space one pixel less than its advance, so that pixel is added back
        // before comparing.
        const int width = mFont->getCharWidth(code) + (code == 32 ? 1 : 0);
        // Widths are whole pixels rounded up, while the script's advances have fractions, hence
        // the tolerance of one.
        EXPECT_NEAR(width, advance, 1.0) << code;
        ++advances;
      } else {
        int left = 0;
        int right = 0;
        double offset = 0;
        lines >> left >> right >> offset;
        // Every pair of the table counts, also those past the subtable's
        // wrapped 16-bit length; a pair may round to nothing at a small size.
        const float ours = mFont->getKerning(left, right);
        if (std::fabs(offset) >= 1.0) {
          EXPECT_NE(ours, 0.0f) << left << " " << right;
        }
        if (ours == 0.0f) continue;
        EXPECT_NEAR(ours, offset, 1.0) << left << " " << right;
        ++pairs;
        // Remembers the last kerned pair made of ASCII codes. Both must fit in one byte apiece,
        // since the pair is measured below as a two-byte UTF-8 string.
        if (left < 128 && right < 128) kerned = std::string{static_cast<char>(left), static_cast<char>(right)};
      }
    }
    // Equal counts show that the script and the font cover the same number of characters, which
    // the comparisons above could not tell.
    EXPECT_EQ(advances, mFont->getGlyphCount());
    EXPECT_GT(pairs, 100u);
    // T-o narrows the pair at 28 points (at 10 it rounds to nothing).
    if (size != 28) continue;
    EXPECT_LT(mFont->getKerning('T', 'o'), 0.0f);
    // Rounding happens once, on the sum. Rounding the negative offset by itself could give another
    // width.
    EXPECT_EQ(mFont->getTextWidth("To"), static_cast<int>(std::ceil(mFont->getCharWidth('T') +
                                                                     mFont->getKerning('T', 'o') +
                                                                     mFont->getCharWidth('o'))));
    EXPECT_LT(mFont->getTextWidth("To"), mFont->getCharWidth('T') + mFont->getCharWidth('o'));
    // A kerned pair's width holds its offset.
    ASSERT_EQ(kerned.size(), 2u);
    const float offset = mFont->getKerning(kerned[0], kerned[1]);
    EXPECT_EQ(mFont->getTextWidth(kerned),
              static_cast<int>(std::ceil(mFont->getCharWidth(kerned[0]) + offset + mFont->getCharWidth(kerned[1]))));
    EXPECT_EQ(mFont->getSize(), size);
  }
}

// Characters are measured without being rendered: each width is the one
// FreeType's rendering load gives, for every character of the charmap.
TEST_F(FontTest, MeasuredWidthsAreTheRenderedOnes) {
  constexpr int kSize = 11;
  load(kSize);
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, mBytes.data(), static_cast<FT_Long>(mBytes.size()), 0, &face), 0);
  ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
  // FreeType takes sizes in 64ths of a point, so 11 points are passed as 704. At 96 dpi that is 11
  // * 96 / 72, about 14.7 pixels.
  ASSERT_EQ(FT_Set_Char_Size(face, kSize * 64, kSize * 64, 96, 96), 0);
  size_t codes = 0;
  FT_UInt glyph = 0;
  // FreeType reports the end of the charmap by setting the glyph index to 0, so the loop tests
  // glyph and not code.
  for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0; code = FT_Get_Next_Char(face, code, &glyph)) {
    ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_RENDER), 0);
    // The advance is in 64ths of a pixel: 650 would be about 10.16 and give a width of 11. The
    // space loses its one pixel before the rounding, as in the font.
    const float advance = static_cast<float>(face->glyph->advance.x) / 64.0f - (code == 32 ? 1.0f : 0.0f);
    EXPECT_EQ(mFont->getCharWidth(static_cast<int>(code)), static_cast<int>(std::ceil(advance))) << code;
    ++codes;
  }
  // The loop counts characters, so two codes sharing a glyph count twice, and getGlyphCount() has
  // to agree with that.
  EXPECT_EQ(codes, mFont->getGlyphCount());
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST(FontKerningTest, StoredPairsAgreeWithFreeTypeAndKeepThePairsItLoses) {
  const std::vector<unsigned char> bytes = fontFile(kRegular);
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  // FreeType reads from this buffer without copying it, so bytes must live until FT_Done_Face().
  ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face), 0);
  ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
  for (int size : {10, 28}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(FT_Set_Char_Size(face, size * 64, size * 64, 96, 96), 0);
    const Gui::FontKerning::Map stored = Gui::FontKerning::storedPairs(face);
    const Gui::FontKerning::Map freeType = Gui::FontKerning::fullWalk(face);
    ASSERT_FALSE(freeType.empty());
    // Looks one way only: a pair FreeType finds must be stored with the same offset, while the
    // stored map may hold more.
    for (const auto& [pair, offset] : freeType) {
      const auto found = stored.find(pair);
      ASSERT_NE(found, stored.end()) << pair.first << " " << pair.second;
      EXPECT_EQ(found->second, offset) << pair.first << " " << pair.second;
    }
    // FreeType stops at the wrapped subtable length: of the pairs past it,
    // T with cedilla before o kerns as T-o does (both round to nothing at 10
    // points).
    EXPECT_GT(stored.size(), freeType.size() + freeType.size() / 3);
    if (size != 28) continue;
    constexpr int kTCedilla = 0x162;
    EXPECT_EQ(freeType.count({kTCedilla, 'o'}), 0u);
    ASSERT_EQ(stored.count({kTCedilla, 'o'}), 1u);
    EXPECT_LT(stored.at({kTCedilla, 'o'}), 0.0f);
    EXPECT_EQ(stored.at({kTCedilla, 'o'}), stored.at({'T', 'o'}));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST_F(FontTest, WidthsFollowTheCeiledAdvancesAndKerning) {
  load(10);
  const int a = mFont->getCharWidth('A');
  const int space = mFont->getCharWidth(' ');
  ASSERT_GT(a, 0);
  // A pair's order matters, so "A A" takes two lookups, one into the space and one out of it.
  const float kerning = mFont->getKerning('A', ' ') + mFont->getKerning(' ', 'A');
  EXPECT_EQ(mFont->getTextWidth("A A"), static_cast<int>(std::ceil(2 * a + space + kerning)));
  EXPECT_EQ(mFont->getTextWidth(""), 0);
  // A byte that is no valid UTF-8 measures as one question mark, and so does the whole four-byte
  // character in the next check.
  EXPECT_EQ(mFont->getTextWidth("\xFF"), mFont->getTextWidth("?"));
  EXPECT_EQ(mFont->getTextWidth("\xF0\x9F\x98\x80"), mFont->getTextWidth("?"));
}

// A character the face lacks is drawn from a fallback face, one that no
// face has as the replacement character: none is dropped.
TEST_F(FontTest, CharactersTheFaceLacksAreNeverDropped) {
  load(10);
  const int replacement = mFont->getCharWidth(0xFFFD);
  EXPECT_GT(replacement, 0);
  // CJK, a check mark, and a Tibetan mark no installed face has.
  for (int code : {0x4E00, 0x65E5, 0x2713}) {
    EXPECT_GT(mFont->getCharWidth(code), 0) << code;
  }
  EXPECT_EQ(mFont->getCharWidth(0x0F00), replacement);
  // The second name lacks the three CJK characters and the check mark. Requiring more than three
  // widths of 'n' beyond it makes the test fail if those four were left out.
  EXPECT_GT(mFont->getTextWidth("Szene_\xC3\xA4_\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E_\xE2\x9C\x93.mov"),
            mFont->getTextWidth("Szene_\xC3\xA4__.mov") + 3 * mFont->getCharWidth('n'));
}

TEST_F(FontTest, AnEmptyFontMeasuresNothingAndAFailedLoadSaysWhy) {
  EXPECT_EQ(mFont->getTextWidth("Hello"), 0);
  EXPECT_EQ(mFont->getSize(), 0);
  const std::vector<unsigned char> garbage(64, 0x5A);
  // These 64 equal bytes are no font, so load() must throw. The checks after it show that the font
  // still measures as empty and that a later load works.
  EXPECT_EQ(TestSupport::thrownMessage([&] { mFont->load(garbage.data(), static_cast<int>(garbage.size()), 10); }),
            "Internal error loading memory font.");
  EXPECT_EQ(mFont->getTextWidth("Hello"), 0);
  load(10);
  EXPECT_GT(mFont->getTextWidth("Hello"), 0);
}

}  // namespace
