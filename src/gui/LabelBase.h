#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gui/Control.h"
#include "gui/Xy.h"

namespace Gui {

class Font;
class Png;

// Lines of UTF-8 text in one font, aligned in the label's rectangle over an
// optional background image or colour, with a one-pixel black shadow. The
// text may be set from any thread; everything that reads it holds mMutex.
// The rest belongs to the GUI thread.
class LabelBase : public Control {
 public:
  enum BackgroundMode { Unscaled = 0, ThreeRows = 1, ThreeColumns = 2, NinePatch = 3 };
  enum Alignment { Left = 0, Top = 0, Centre = 1, Right = 2, Bottom = 2 };

  explicit LabelBase(Object* parent);
  ~LabelBase() override;

  void drawEvent() override;
  // Glyphs hang below the line and past its ends.
  int getShadowReach() const override;
  virtual const std::string& getText() const = 0;

  void setFont(Font* font) { mFont = font; }
  Font* getFont() const { return mFont; }
  // Loads the built-in font of that name into a font of the label's own, so
  // that a shared font is never changed. Throws ErrorValue.
  void setResourceFont(const std::string& name, int points);
  void setShadow(bool shadow);
  void setTextColor(uint32_t color);
  uint32_t getTextColor() const { return mTextColor; }
  void setDisabledTextColor(uint32_t color);
  uint32_t getDisabledTextColor() const { return mDisabledTextColor; }
  // Packed 0xRRGGBBAA with its alpha; 0 is no fill.
  void setBackgroundColor(uint32_t color);
  uint32_t getBackgroundColor() const { return mBackgroundColor; }
  void setEnabled(bool enabled);
  bool isEnabled() const { return mEnabled; }
  void setAlignment(int horizontal, int vertical);
  // The source rectangle becomes the whole image; null clears the image.
  void setBackgroundImage(Png* image, int mode);
  void setBackgroundImageRect(const Xy<int>& position, const Xy<int>& size);
  // (m1, m2) are one pair of opposite patch borders, (m3, m4) the top and
  // bottom borders of the nine-patch; m1 and m3 are also the text's left and
  // right insets. A border of 0 or less takes a third of the source.
  void setMargins(int m1, int m2, int m3, int m4);

  int getTextWidth(const std::string& text) const;
  int getTextHeight(const std::string& text) const;
  int getLineHeight() const;
  void adjustSize();
  // Shortens each line that is too wide with "..."; a label narrower than
  // "..." empties the text.
  void elideText(std::string& text) const;
  // Applies the step to each line wider than the label until it fits or the
  // step changes nothing.
  void fitLines(std::string& text, const std::function<void(std::string&)>& step) const;

 protected:
  Font* mFont;
  mutable std::mutex mMutex;
  uint32_t mTextColor = 0xFFFFFFFF;
  uint32_t mDisabledTextColor = 0x555555FF;
  uint32_t mBackgroundColor = 0;
  bool mShadow = true;
  bool mEnabled = true;
  Png* mBackgroundImage = nullptr;
  int mBackgroundMode = Unscaled;
  Xy<int> mSourcePosition{0, 0};
  Xy<int> mSourceSize{0, 0};
  int mMargins[4] = {0, 0, 0, 0};
  int mHorizontalAlignment = Left;
  int mVerticalAlignment = Centre;

 private:
  void drawBackground();
  void drawLines(const std::vector<std::string>& lines);
  int widestLine(const std::vector<std::string>& lines) const;

  // Set once the label needed a font of its own.
  std::unique_ptr<Font> mOwnFont;
};

}  // namespace Gui
