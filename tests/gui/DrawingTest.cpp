#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "gui/Font.h"
#include "gui/KovaResource.h"
#include "gui/Png.h"
#include "gui/ResourceEntry.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/gui/DesktopFixture.h"

namespace {

constexpr unsigned char kBackground = 20;
constexpr int kDrawingWidth = 400;
constexpr int kDrawingHeight = 300;
const char kText[] = "Lumora Grading";

// A dark background, a stretched button skin and a line of text.
class Panel : public Gui::Object {
 public:
  Panel(Gui::Object* parent, Gui::Png* skin, Gui::Font* font) : Gui::Object(parent, -1), mSkin(skin), mFont(font) {}
  void drawEvent() override {
    glColor3ub(kBackground, kBackground, kBackground);
    glRecti(0, 0, kDrawingWidth, kDrawingHeight);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    mSkin->drawNinePatch(20, 20, 150, 40, 0, 0, mSkin->getWidth(), mSkin->getHeight(), 4, 4, 4, 4);
    mFont->drawText(20, 100, kText, 255, 255, 255);
  }

 private:
  Gui::Png* mSkin;
  Gui::Font* mFont;
};

// The back buffer, top row first, RGB.
std::vector<unsigned char> readBack() {
  std::vector<unsigned char> pixels(static_cast<size_t>(kDrawingWidth) * kDrawingHeight * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kDrawingWidth, kDrawingHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  std::vector<unsigned char> flipped(pixels.size());
  const size_t row = static_cast<size_t>(kDrawingWidth) * 3;
  for (int y = 0; y < kDrawingHeight; ++y) {
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((kDrawingHeight - 1 - y) * row), row,
                flipped.begin() + static_cast<std::ptrdiff_t>(y * row));
  }
  return flipped;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// A dark background and one line of text, both changeable between frames.
class TextLine : public Gui::Object {
 public:
  explicit TextLine(Gui::Object* parent) : Gui::Object(parent, -1) {}
  void drawEvent() override {
    glColor3ub(kBackground, kBackground, kBackground);
    glRecti(0, 0, kDrawingWidth, kDrawingHeight);
    font->drawText(20, 100, text, 255, 255, 255);
  }
  Gui::Font* font = nullptr;
  std::string text;
};

using DrawingTest = GuiTest::DesktopTest;

// The characters of a font share one texture that grows as new ones are
// drawn: a line drawn before and after it grew looks the same, and a
// character placed late looks as it does in a font that never grew.
TEST_F(DrawingTest, TextLooksTheSameAfterItsFontMetManyNewCharacters) {
  const std::string bytes = TestSupport::readFile("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf");
  ASSERT_FALSE(bytes.empty());
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // Small enough that the printable ASCII characters, which come first,
  // fit the texture's first size.
  constexpr int kSize = 8;
  Gui::Font used(mWindow.get());
  used.load(data, static_cast<int>(bytes.size()), kSize);
  Gui::Font fresh(mWindow.get());
  fresh.load(data, static_cast<int>(bytes.size()), kSize);
  TextLine line(mWindow.get());
  line.resize(kDrawingWidth, kDrawingHeight);
  const auto shot = [&](Gui::Font& font, const std::string& text) {
    line.font = &font;
    line.text = text;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    mWindow->drawWindow();
    return readBack();
  };
  const std::vector<unsigned char> before = shot(used, kText);
  // Latin-1 and Latin Extended-A and -B: some 430 characters, several times
  // what the texture first holds.
  std::string many;
  for (int code = 0xA0; code < 0x250; ++code) {
    many += static_cast<char>(0xC0 | code >> 6);
    many += static_cast<char>(0x80 | (code & 0x3F));
  }
  shot(used, many);
  EXPECT_EQ(shot(used, kText), before);
  // Z and z with caron, Y with diaeresis, f with hook.
  const std::string late = "\xC5\xBD\xC5\xBE\xC5\xB8\xC6\x92";
  const std::vector<unsigned char> lateInFresh = shot(fresh, late);
  EXPECT_NE(lateInFresh, shot(fresh, ""));
  EXPECT_EQ(shot(used, late), lateInFresh);
}

TEST_F(DrawingTest, SkinCornersAreExactAndTextInkMatchesImageMagick) {
  Gui::KovaResource resources;
  resources.load(mWindow.get());
  Panel panel(mWindow.get(), resources.mButtonImage, resources.mFont12);
  panel.resize(kDrawingWidth, kDrawingHeight);
  mWindow->drawFrame();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  mWindow->drawWindow();
  const std::vector<unsigned char> shot = readBack();
  const auto at = [&](int x, int y, int channel) { return shot[(static_cast<size_t>(y) * kDrawingWidth + x) * 3 + channel]; };

  TestSupport::TemporaryFolder folder("lumora-drawing");
  // The skin as ImageMagick decodes it, blended over the background.
  const Gui::ResourceEntry* entry = resources.find("ButtonImage");
  TestSupport::writeFile(folder.file("skin.png"), std::string(reinterpret_cast<const char*>(entry->data), entry->size));
  std::string skin;
  ASSERT_EQ(TestSupport::runProgram({"convert", folder.file("skin.png"), "-depth", "8", "rgba:-"}, &skin), 0);
  const int skinWidth = resources.mButtonImage->getWidth();
  const int skinHeight = resources.mButtonImage->getHeight();
  const auto expected = [&](int sx, int sy, int channel) {
    const auto* p = reinterpret_cast<const unsigned char*>(skin.data()) + (static_cast<size_t>(sy) * skinWidth + sx) * 4;
    return (p[channel] * p[3] + kBackground * (255 - p[3]) + 127) / 255;
  };
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(at(20 + x, 20 + y, c), expected(x, y, c), 1) << "top-left " << x << "," << y;
        EXPECT_NEAR(at(169 - x, 59 - y, c), expected(skinWidth - 1 - x, skinHeight - 1 - y, c), 1)
            << "bottom-right " << x << "," << y;
        EXPECT_NEAR(at(169 - x, 20 + y, c), expected(skinWidth - 1 - x, y, c), 1) << "top-right " << x << "," << y;
      }
    }
  }

  // Ink of the text line, against ImageMagick's rendering of the same face
  // and size at 96 dpi.
  Box ink;
  for (int y = 70; y < 160; ++y) {
    for (int x = 0; x < kDrawingWidth; ++x) {
      if (at(x, y, 0) <= kBackground + 40) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  std::string size;
  ASSERT_EQ(TestSupport::runProgram({"convert", "-density", "96", "-pointsize", "12", "-font",
                                     "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf", "-background",
                                     "black", "-fill", "white", "label:" + std::string(kText), "-threshold", "24%",
                                     "-trim", "-format", "%w %h", "info:"},
                                    &size),
            0);
  const int imageMagickWidth = std::stoi(size.substr(0, size.find(' ')));
  const int imageMagickHeight = std::stoi(size.substr(size.find(' ') + 1));
  EXPECT_NEAR(ink.width(), imageMagickWidth, 2);
  EXPECT_NEAR(ink.height(), imageMagickHeight, 2);
  // The text starts at its origin: ink begins within the first glyph's side bearing.
  EXPECT_NEAR(ink.left, 20, 2);
}

}  // namespace
