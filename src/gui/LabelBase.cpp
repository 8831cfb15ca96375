/*
 * Measures and paints split lines of text for the label classes, which supply the string through
 * getText. Setters store state for the next paint; drawEvent paints the background first and then,
 * holding mMutex, passes the lines to drawLines. getTextWidth and getTextHeight lock mMutex
 * themselves, and it is not recursive, so they and adjustSize must be called without it. With a
 * null font the text measures 0 and is not drawn.
 */
#include "gui/LabelBase.h"

#include <algorithm>

#include "base/ErrorValue.h"
#include "gui/Font.h"
#include "gui/PackedColor.h"
#include "gui/Png.h"
#include "gui/ResourceEntry.h"
#include "gui/TextLines.h"
#include "gui/Window.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedColor.h"

namespace Gui {

namespace {

// A patch border, or a third of the source when none is given.
int borderOr(int margin, int sourceExtent) { return margin > 0 ? margin : sourceExtent / 3; }

}  // namespace

LabelBase::LabelBase(Object* parent) : Control(parent, -1), mFont(getWindow()->getDefaultFont()) {}

LabelBase::~LabelBase() = default;

void LabelBase::setResourceFont(const std::string& name, int points) {
  const ResourceEntry* entry = getWindow()->findResource(name);
  if (!entry) throw ErrorValue("Resource '%s' does not exist.", name.c_str());
  auto font = std::make_unique<Font>(this);
  // The label changes only after load returns, so a load that throws leaves the old font in use.
  font->load(entry->data, static_cast<int>(entry->size), points);
  // mFont is redirected first, because the assignment below destroys any font the label owned
  // before.
  mFont = font.get();
  mOwnFont = std::move(font);
  update();
}

void LabelBase::setShadow(bool shadow) {
  mShadow = shadow;
  update();
}

void LabelBase::setTextColor(uint32_t color) {
  mTextColor = color;
  update();
}

void LabelBase::setDisabledTextColor(uint32_t color) {
  mDisabledTextColor = color;
  update();
}

void LabelBase::setBackgroundColor(uint32_t color) {
  mBackgroundColor = color;
  update();
}

void LabelBase::setEnabled(bool enabled) {
  mEnabled = enabled;
  update();
}

void LabelBase::setAlignment(int horizontal, int vertical) {
  mHorizontalAlignment = horizontal;
  mVerticalAlignment = vertical;
  update();
}

// Resets the source rectangle, so setBackgroundImageRect has to come after this call to select a
// part of the image.
void LabelBase::setBackgroundImage(Png* image, int mode) {
  mBackgroundImage = image;
  mBackgroundMode = mode;
  mSourcePosition = Xy<int>(0, 0);
  mSourceSize = image ? Xy<int>(image->getWidth(), image->getHeight()) : Xy<int>(0, 0);
}

void LabelBase::setBackgroundImageRect(const Xy<int>& position, const Xy<int>& size) {
  mSourcePosition = position;
  mSourceSize = size;
}

void LabelBase::setMargins(int m1, int m2, int m3, int m4) {
  mMargins[0] = m1;
  mMargins[1] = m2;
  mMargins[2] = m3;
  mMargins[3] = m4;
}

// Needs a non-null mFont and takes no lock; getTextWidth sees to both.
int LabelBase::widestLine(const std::vector<std::string>& lines) const {
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, mFont->getTextWidth(line));
  return widest;
}

int LabelBase::getTextWidth(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mFont ? widestLine(splitLines(text)) : 0;
}

int LabelBase::getTextHeight(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mMutex);
  const int size = getLineHeight();
  const size_t lines = splitLines(text).size();
  if (lines == 1) return size;
  // Further lines add one and a half font sizes each: size 12 and three lines give 12 + 12 * 2 *
  // 1.5 = 48.
  return size + static_cast<int>(size * static_cast<double>(lines - 1) * 1.5);
}

int LabelBase::getLineHeight() const { return mFont ? mFont->getSize() : 0; }

void LabelBase::adjustSize() {
  int width = getTextWidth(getText());
  int height = getTextHeight(getText());
  // The label grows to the source rectangle, not to the whole image, when that is larger than the
  // text.
  if (mBackgroundImage && mBackgroundImage->isValid()) {
    width = std::max(width, mSourceSize.x);
    height = std::max(height, mSourceSize.y);
  }
  resize(width, height);
}

void LabelBase::elideText(std::string& text) const {
  if (!mFont) return;
  // Not even the ellipsis fits, so no line could be shortened to the width.
  if (mWidth < mFont->getTextWidth(Font::kEllipsis)) {
    text.clear();
    return;
  }
  std::vector<std::string> lines = splitLines(text);
  for (std::string& line : lines) line = mFont->elided(line, mWidth);
  text = joinLines(lines);
}

void LabelBase::fitLines(std::string& text, const std::function<void(std::string&)>& step) const {
  if (!mFont) return;
  std::vector<std::string> lines = splitLines(text);
  for (std::string& line : lines) {
    while (mFont->getTextWidth(line) > mWidth) {
      const std::string before = line;
      step(line);
      // A step that can shorten no further leaves the line as it was; without this test the loop
      // would not end.
      if (line == before) break;
    }
  }
  text = joinLines(lines);
}

// Half the line height, rounded up: 13 gives 7.
int LabelBase::getShadowReach() const { return (getLineHeight() + 1) / 2; }

void LabelBase::drawEvent() {
  // Comes before the font and text tests, so a label without text still shows its background.
  drawBackground();
  if (!mFont) return;
  // The text is tested and drawn under the lock: a worker may be setting it.
  std::lock_guard<std::mutex> lock(mMutex);
  if (getText().empty()) return;
  drawLines(splitLines(getText()));
}

// A valid image takes the place of the colour: the fill is reached only without one, even when the
// mode matches no case.
void LabelBase::drawBackground() {
  if (mBackgroundImage && mBackgroundImage->isValid()) {
    const int sx = mSourcePosition.x;
    const int sy = mSourcePosition.y;
    const int sw = mSourceSize.x;
    const int sh = mSourceSize.y;
    switch (mBackgroundMode) {
      case Unscaled:
        mBackgroundImage->drawPartAt(0, 0, sx, sy, sw, sh);
        break;
      case ThreeRows:
        // Here the first two margins are the top and bottom borders and the side borders are 0.
        // With no margins, a source 30 high is split at 10 and 10.
        mBackgroundImage->drawNinePatch(0, 0, mWidth, mHeight, sx, sy, sw, sh, 0, 0, borderOr(mMargins[0], sh),
                                        borderOr(mMargins[1], sh));
        break;
      case ThreeColumns:
        mBackgroundImage->drawNinePatch(0, 0, mWidth, mHeight, sx, sy, sw, sh, borderOr(mMargins[0], sw),
                                        borderOr(mMargins[1], sw), 0, 0);
        break;
      case NinePatch:
        mBackgroundImage->drawNinePatch(0, 0, mWidth, mHeight, sx, sy, sw, sh, borderOr(mMargins[0], sw),
                                        borderOr(mMargins[1], sw), borderOr(mMargins[2], sh),
                                        borderOr(mMargins[3], sh));
        break;
      default:
        break;
    }
    return;
  }
  if (mBackgroundColor == 0) return;
  sefra::scoped_color saved;
  sefra::scoped_attrib blending(sefra::kAttribEnable | sefra::kAttribColorBuffer);
  sefra::draw::enableAlphaBlending();
  // The colour's own alpha is multiplied by the drawing opacity: alpha 128 at opacity 0.5 gives
  // about 0.25.
  sefra::draw::color(static_cast<float>(redOf(mBackgroundColor)) / 255.0f,
                     static_cast<float>(greenOf(mBackgroundColor)) / 255.0f,
                     static_cast<float>(blueOf(mBackgroundColor)) / 255.0f,
                     static_cast<float>(alphaOf(mBackgroundColor)) / 255.0f * getDrawingOpacity());
  sefra::draw::quadReversed(0, 0, mWidth, mHeight);
}

// Expects a non-null mFont and the lock held, as drawEvent arranges.
void LabelBase::drawLines(const std::vector<std::string>& lines) {
  const int size = mFont->getSize();
  const int step = 3 * size / 2;
  const int count = static_cast<int>(lines.size());
  int y = 0;
  // The last line counts with its size only, not a full step. Height 40, size 12 and two lines:
  // step 18, block 12 + 18 = 30, so y starts at 5.
  if (mVerticalAlignment == Centre) y = (mHeight - (size + step * (count - 1))) / 2;
  // Full steps are counted here, so the gap of step - size stays free below the last line: 6
  // pixels at size 12.
  if (mVerticalAlignment == Bottom) y = mHeight - step * count;
  const uint32_t color = mEnabled ? mTextColor : mDisabledTextColor;
  for (const std::string& line : lines) {
    // An empty line draws nothing but still moves y down by one step.
    if (!line.empty()) {
      const int width = mFont->getTextWidth(line);
      int x = 0;
      if (mHorizontalAlignment == Left) x = mMargins[0];
      if (mHorizontalAlignment == Centre) x = (mWidth - width) / 2;
      if (mHorizontalAlignment == Right) x = mWidth - mMargins[2] - width;
      // The shadow goes first, one pixel lower, so that the text covers it.
      if (mShadow) mFont->drawText(x, y + 1, line, 0, 0, 0);
      mFont->drawText(x, y, line, redOf(color), greenOf(color), blueOf(color));
    }
    y += step;
  }
}

}  // namespace Gui
