#include "gui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "gui/FontKerning.h"
#include "gui/Utf8.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedBind.h"
#include "sefra/ScopedColor.h"
#include "sefra/ScopedMatrix.h"
#include "sefra/TextureConstants.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"

namespace Gui {

namespace {

struct LibraryRelease {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceRelease {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct GlyphRelease {
  void operator()(FT_Glyph glyph) const { FT_Done_Glyph(glyph); }
};

constexpr int kSpace = 32;
constexpr int kReplacement = '?';
// Drawn for a character no face has, where a face has it.
constexpr int kReplacementCharacter = 0xFFFD;
// Faces asked, in order, for the characters the font's own face lacks:
// symbols and the replacement character, then Chinese, Japanese and Korean.
// A file that is not there is left out.
constexpr const char* kFallbackFaces[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};
// The glyph sheet's first size; it doubles in height as characters come.
constexpr int kSheetWidth = 256;
constexpr int kFirstSheetHeight = 64;
// Clear pixels right of and below each glyph, so that none samples another.
constexpr int kGlyphGap = 1;
constexpr size_t kBytesPerPixel = 4;
constexpr int kFirstPrintable = 0x21;
constexpr int kLastPrintable = 0x7E;

std::string utf8Of(int code) {
  std::string text;
  const auto c = static_cast<unsigned int>(code);
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | c >> 6);
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | c >> 12);
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | c >> 18);
    text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

// Calls the action with each code point of the text; bytes that are not
// UTF-8 (and characters beyond U+FFFF) come as '?'.
template <typename Action>
void forEachCode(const char* bytes, size_t count, Action action) {
  size_t at = 0;
  while (at < count) {
    unsigned int step = 1;
    const int code = utf8Next(bytes + at, count - at, step);
    action(code < 0 ? kReplacement : code);
    at += step;
  }
}

// Where each UTF-8 character of the text begins.
std::vector<size_t> characterStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t at = 0; at < text.size(); ++at)
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) starts.push_back(at);
  return starts;
}

}  // namespace

struct Font::Face {
  std::unique_ptr<FT_LibraryRec_, LibraryRelease> library;
  std::unique_ptr<FT_FaceRec_, FaceRelease> face;
  // Opened when the first character the face lacks is met.
  bool fallbacksOpened = false;
  std::vector<std::unique_ptr<FT_FaceRec_, FaceRelease>> fallbacks;

  FT_Face at(int index) const { return index == 0 ? face.get() : fallbacks[static_cast<size_t>(index - 1)].get(); }

  void openFallbacks(int size) {
    fallbacksOpened = true;
    for (const char* path : kFallbackFaces) {
      FT_Face opened = nullptr;
      if (FT_New_Face(library.get(), path, 0, &opened) != 0) continue;
      std::unique_ptr<FT_FaceRec_, FaceRelease> held(opened);
      if (FT_Select_Charmap(opened, FT_ENCODING_UNICODE) != 0) continue;
      FT_Set_Char_Size(opened, size * 64, size * 64, 96, 96);
      fallbacks.push_back(std::move(held));
    }
  }
};

Font::Font(Object* parent) : Object(parent, -1) { mName = "Font"; }

Font::~Font() { clear(); }

void Font::clear() {
  for (auto& [code, glyph] : mGlyphs)
    if (glyph.list != 0) sefra::draw::deleteRecording(glyph.list);
  mGlyphs.clear();
  mSheet.reset();
  mSheetPixels.clear();
  mSheetWidth = mSheetHeight = 0;
  mShelfX = mShelfY = mShelfHeight = 0;
  mDirtyTop = mDirtyBottom = 0;
  mKerning.clear();
  mKerning.shrink_to_fit();
  mFace.reset();
}

// Only the charmap and the kerning pairs are read here; the glyphs wait
// until they are measured or drawn.
void Font::load(const unsigned char* bytes, int count, int size) {
  clear();
  mSize = size;
  FT_Library rawLibrary = nullptr;
  if (FT_Init_FreeType(&rawLibrary) != 0) throw ErrorValue("Error intializing freetype library.");
  auto face = std::make_unique<Face>();
  face->library.reset(rawLibrary);
  FT_Face rawFace = nullptr;
  if (FT_New_Memory_Face(face->library.get(), bytes, count, 0, &rawFace) != 0) {
    throw ErrorValue("Internal error loading memory font.");
  }
  face->face.reset(rawFace);
  if (FT_Select_Charmap(rawFace, FT_ENCODING_UNICODE) != 0) throw ErrorValue("Internal error setting char map.");
  FT_Set_Char_Size(rawFace, size * 64, size * 64, 96, 96);
  if (FT_HAS_KERNING(rawFace)) {
    const FontKerning::Map pairs = FontKerning::storedPairs(rawFace);
    mKerning.reserve(pairs.size());
    for (const auto& [codes, offset] : pairs) mKerning.push_back({codes.first, codes.second, offset});
  }
  FT_UInt glyphIndex = 0;
  FT_ULong code = FT_Get_First_Char(rawFace, &glyphIndex);
  while (glyphIndex != 0) {
    mGlyphs[static_cast<int>(code)].index = glyphIndex;
    code = FT_Get_Next_Char(rawFace, code, &glyphIndex);
  }
  mFace = std::move(face);
}

const Font::Glyph* Font::measuredGlyph(int code) const {
  Glyph* glyph = foundGlyph(code);
  if (glyph && !glyph->measured) measure(code, *glyph);
  return glyph;
}

// A character is never dropped: one that no face has takes the replacement
// character's glyph, or '?' of the font's own face.
Font::Glyph* Font::foundGlyph(int code) const {
  if (!mFace) return nullptr;
  const auto found = mGlyphs.find(code);
  if (found != mGlyphs.end()) return &found->second;
  std::optional<Glyph> glyph = fallbackGlyph(code);
  if (!glyph) {
    const auto own = mGlyphs.find(kReplacementCharacter);
    glyph = own != mGlyphs.end() ? std::optional<Glyph>(own->second) : fallbackGlyph(kReplacementCharacter);
  }
  if (!glyph) {
    const auto mark = mGlyphs.find(kReplacement);
    if (mark == mGlyphs.end()) return nullptr;
    glyph = mark->second;
  }
  // Its own measure and display list, made as any other character's.
  glyph->measured = false;
  glyph->list = 0;
  return &mGlyphs.emplace(code, *glyph).first->second;
}

std::optional<Font::Glyph> Font::fallbackGlyph(int code) const {
  if (!mFace->fallbacksOpened) mFace->openFallbacks(mSize);
  for (size_t i = 0; i < mFace->fallbacks.size(); ++i) {
    const FT_UInt index = FT_Get_Char_Index(mFace->fallbacks[i].get(), static_cast<FT_ULong>(code));
    if (index == 0) continue;
    Glyph glyph;
    glyph.index = index;
    glyph.face = static_cast<int>(i) + 1;
    return glyph;
  }
  return std::nullopt;
}

// The advance is the one rendering gives: loading without the bitmap hints
// the outline the same way. A glyph FreeType cannot load has no width.
void Font::measure(int code, Glyph& glyph) const {
  glyph.measured = true;
  FT_Face face = mFace->at(glyph.face);
  if (FT_Load_Glyph(face, glyph.index, FT_LOAD_DEFAULT) != 0) {
    logError("Font: FT_Load_Glyph failed for character '%s'", utf8Of(code).c_str());
    return;
  }
  glyph.advance = static_cast<float>(face->glyph->advance.x) / 64.0f - (code == kSpace ? 1.0f : 0.0f);
}

unsigned int Font::drawableList(int code) {
  const auto found = mGlyphs.find(code);
  if (found == mGlyphs.end()) return 0;
  Glyph& glyph = found->second;
  if (glyph.list == 0) {
    sefra::scoped_attrib textures(sefra::kAttribTexture | sefra::kAttribEnable);
    // The first character drawn brings the printable ASCII ones along, so
    // that most text finds its characters in the sheet's first upload.
    if (!mSheet) {
      for (int common = kFirstPrintable; common <= kLastPrintable; ++common) createListed(common);
    }
    createListed(code);
  }
  return glyph.list;
}

void Font::createListed(int code) {
  const auto found = mGlyphs.find(code);
  if (found == mGlyphs.end() || found->second.list != 0) return;
  try {
    createGlyph(code, found->second);
  } catch (const ErrorValue& error) {
    logError("%s", error.message.c_str());
  }
}

void Font::createGlyph(int code, Glyph& glyph) {
  FT_Face face = mFace->at(glyph.face);
  if (FT_Load_Glyph(face, glyph.index, FT_LOAD_RENDER) != 0) throw ErrorValue("FT_Load_Glyph failed");
  FT_Glyph rawGlyph = nullptr;
  if (FT_Get_Glyph(face->glyph, &rawGlyph) != 0) throw ErrorValue("FT_Get_Glyph failed");
  FT_Glyph_To_Bitmap(&rawGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
  std::unique_ptr<FT_GlyphRec_, GlyphRelease> bitmapHolder(rawGlyph);
  const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(bitmapHolder.get());
  const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
  const bool hasPixels = bitmap.rows > 0 && bitmap.width > 0;
  const int width = static_cast<int>(bitmap.width);
  const int height = static_cast<int>(bitmap.rows);
  std::pair<int, int> at{0, 0};
  if (hasPixels) {
    try {
      at = placeInSheet(width, height);
      writeToSheet(at.first, at.second, width, height, bitmap.buffer, bitmap.pitch);
    } catch (ErrorValue& error) {
      throw error.append("Creating character '%s' for font failed.", utf8Of(code).c_str());
    }
  }
  const float left = static_cast<float>(bitmapGlyph->left);
  const float top = static_cast<float>(bitmapGlyph->top);
  const float advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
  const float spaceShrink = code == kSpace ? 1.0f : 0.0f;
  const float drop = static_cast<float>(mSize) - top;
  glyph.list = sefra::draw::beginRecording();
  if (hasPixels) {
    sefra::draw::translate(left, drop);
    // The bitmap's top row at the top, corners in the order right-top,
    // left-top, left-bottom, right-bottom.
    const int sheetRight = at.first + width;
    const int sheetBottom = at.second + height;
    sefra::draw::texturedQuad(0, width, 0, height, at.first, sheetRight, at.second, sheetBottom);
  }
  sefra::draw::translate(std::ceil(advance) - spaceShrink - left, hasPixels ? -drop : 0.0f);
  sefra::draw::endRecording();
}

std::pair<int, int> Font::placeInSheet(int width, int height) {
  int x = mShelfX;
  int y = mShelfY;
  int shelfHeight = mShelfHeight;
  if (x > 0 && x + width + kGlyphGap > mSheetWidth) {
    y += shelfHeight;
    x = 0;
    shelfHeight = 0;
  }
  shelfHeight = std::max(shelfHeight, height + kGlyphGap);
  if (!mSheet || x + width + kGlyphGap > mSheetWidth || y + shelfHeight > mSheetHeight) {
    growSheet(x + width + kGlyphGap, y + shelfHeight);
  }
  mShelfX = x + width + kGlyphGap;
  mShelfY = y;
  mShelfHeight = shelfHeight;
  return {x, y};
}

void Font::growSheet(int width, int height) {
  const int newWidth = std::max({kSheetWidth, mSheetWidth, width});
  const int newHeight = std::max({kFirstSheetHeight, height, height > mSheetHeight ? 2 * mSheetHeight : mSheetHeight});
  std::vector<unsigned char> pixels(static_cast<size_t>(newWidth) * newHeight * kBytesPerPixel, 255);
  for (size_t alpha = 3; alpha < pixels.size(); alpha += kBytesPerPixel) pixels[alpha] = 0;
  const size_t oldRow = static_cast<size_t>(mSheetWidth) * kBytesPerPixel;
  for (int row = 0; row < mSheetHeight; ++row) {
    std::copy_n(mSheetPixels.begin() + static_cast<ptrdiff_t>(row * oldRow), oldRow,
                pixels.begin() + static_cast<ptrdiff_t>(row * newWidth * kBytesPerPixel));
  }
  sefraTextureInternalFormat internalFormat;
  throwOnError(internalFormat.choose(4, 8));
  sefraTextureExternalFormat externalFormat;
  throwOnError(externalFormat.choose(4, 8));
  auto sheet = std::make_unique<sefra::Texture>(getGpu());
  ErrorValue result =
      sheet->create(newWidth, newHeight, internalFormat, externalFormat, sefra::kTextureRectangle, sefra::kFilterLinear,
                    sefra::kFilterNearest, sefra::kWrapClampToEdge, sefra::kWrapClampToEdge);
  if (!result.isError) result = sheet->upload(pixels.data());
  throwOnError(result);
  mSheet = std::move(sheet);
  mSheetPixels = std::move(pixels);
  mSheetWidth = newWidth;
  mSheetHeight = newHeight;
  mDirtyTop = mDirtyBottom = 0;
}

void Font::writeToSheet(int x, int y, int width, int height, const unsigned char* alpha, int pitch) {
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      mSheetPixels[(static_cast<size_t>(y + row) * mSheetWidth + x + column) * kBytesPerPixel + 3] =
          alpha[static_cast<ptrdiff_t>(row) * pitch + column];
    }
  }
  const bool clean = mDirtyTop >= mDirtyBottom;
  mDirtyTop = clean ? y : std::min(mDirtyTop, y);
  mDirtyBottom = clean ? y + height : std::max(mDirtyBottom, y + height);
}

// Once for all the characters a line brought: replacing texels the frame
// being drawn still samples makes a software rasteriser finish that frame
// first.
void Font::uploadSheet() {
  if (mDirtyTop >= mDirtyBottom) return;
  const ErrorValue uploaded =
      mSheet->uploadRows(mDirtyTop, mDirtyBottom - mDirtyTop,
                         mSheetPixels.data() + static_cast<size_t>(mDirtyTop) * mSheetWidth * kBytesPerPixel);
  if (uploaded.isError) logError("%s", uploaded.message.c_str());
  mDirtyTop = mDirtyBottom = 0;
}

void Font::drawTextAt(int x, int y, const std::string& text, double angle) {
  if (text.empty()) return;
  // Characters drawn for the first time are made before the drawing state is
  // set up.
  struct Step {
    float kerning;
    uint32_t list;
  };
  std::vector<Step> steps;
  int previous = -1;
  forEachCode(text.data(), text.size(), [&](int code) {
    const float kerning = previous != -1 ? getKerning(previous, code) : 0.0f;
    if (!foundGlyph(code)) {
      steps.push_back({kerning, 0});
      return;
    }
    steps.push_back({kerning, drawableList(code)});
    previous = code;
  });
  sefra::scoped_matrix matrix;
  // The glyphs are alpha masks: without blending they would be solid boxes,
  // whatever was drawn before.
  sefra::scoped_attrib blending(sefra::kAttribEnable | sefra::kAttribColorBuffer);
  sefra::draw::enableAlphaBlending();
  sefra::draw::translate(static_cast<float>(x), static_cast<float>(y));
  if (angle != 0.0) sefra::draw::rotate(static_cast<float>(angle));
  std::vector<uint32_t> queue;
  const auto flush = [&queue] {
    if (queue.empty()) return;
    sefra::draw::replay(queue.data(), queue.size());
    queue.clear();
  };
  // One binding for the whole line; a line of spaces has no sheet to bind.
  std::optional<sefra::scoped_bind> sheet;
  if (mSheet) {
    uploadSheet();
    sheet.emplace(mSheet.get(), 0);
  }
  for (const Step& step : steps) {
    if (step.kerning != 0.0f) {
      flush();
      sefra::draw::translate(step.kerning, 0.0f);
    }
    if (step.list != 0) queue.push_back(step.list);
  }
  flush();
}

void Font::drawText(int x, int y, const std::string& text, int red, int green, int blue, double angle) {
  if (text.empty()) return;
  sefra::scoped_color saved;
  sefra::draw::color(static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                     static_cast<float>(blue) / 255.0f, saved.mColor[3]);
  drawTextAt(x, y, text, angle);
}

void Font::drawTextWithShadow(int x, int y, const std::string& text, int red, int green, int blue, double angle) {
  drawText(x, y + 1, text, 0, 0, 0, angle);
  drawText(x, y, text, red, green, blue, angle);
}

int Font::getTextWidth(const std::string& text) const { return getTextWidthOf(text.data(), text.size()); }

int Font::getTextWidthOf(const char* bytes, size_t count) const {
  float sum = 0.0f;
  int previous = -1;
  forEachCode(bytes, count, [&](int code) {
    if (previous != -1) sum += getKerning(previous, code);
    const Glyph* glyph = measuredGlyph(code);
    if (!glyph) return;
    sum += std::ceil(glyph->advance);
    previous = code;
  });
  return static_cast<int>(std::ceil(sum));
}

// The longest start of the line that fits with the ellipsis after it, at
// least two characters shorter than the line (or one shorter than what
// stands before an ellipsis already there), found by halving: every
// shortened line is measured once per halving, not once per character.
std::string Font::elided(const std::string& line, int width) const {
  if (getTextWidth(line) <= width) return line;
  if (width < getTextWidth(kEllipsis)) return std::string();
  const std::string ellipsis = kEllipsis;
  const bool elided =
      line.size() >= ellipsis.size() && line.compare(line.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0;
  const std::string base = elided ? line.substr(0, line.size() - ellipsis.size()) : line;
  std::vector<size_t> starts = characterStarts(base);
  const size_t dropped = elided ? 1 : 2;
  if (starts.size() < dropped) return line;
  starts.push_back(base.size());
  const auto shortened = [&](size_t characters) { return base.substr(0, starts[characters]) + ellipsis; };
  // The ellipsis alone fits; the search ends below the first count of
  // characters that does not fit or may not stay.
  size_t fits = 0;
  size_t tooWide = starts.size() - dropped;
  while (fits + 1 < tooWide) {
    const size_t middle = (fits + tooWide) / 2;
    if (getTextWidth(shortened(middle)) <= width) {
      fits = middle;
    } else {
      tooWide = middle;
    }
  }
  return shortened(fits);
}

int Font::getCharWidth(int code) const {
  const Glyph* glyph = measuredGlyph(code);
  return glyph ? static_cast<int>(std::ceil(glyph->advance)) : 0;
}

float Font::getKerning(int left, int right) const {
  const auto before = [](const KerningPair& pair, std::pair<int, int> codes) {
    return std::make_pair(pair.left, pair.right) < codes;
  };
  const auto found = std::lower_bound(mKerning.begin(), mKerning.end(), std::make_pair(left, right), before);
  return found != mKerning.end() && found->left == left && found->right == right ? found->offset : 0.0f;
}

}  // namespace Gui
