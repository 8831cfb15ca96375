/*
 * Draws a framed container from one image whose pieces are copied or stretched to the group's
 * size, plus an optional title. The constructor fixes the look: the image, the first title font
 * and the content inset, which doubles as the height of the top edge. A disabled group is dimmed
 * across two steps: drawBackgroundEvent saves the drawing state and lowers the opacity, and
 * drawChildrenEvent puts the state back, so the two must run as a pair, in that order.
 */
#include "gui/Group.h"

#include "base/ErrorValue.h"
#include "gui/Font.h"
#include "gui/Png.h"
#include "gui/Window.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"

namespace Gui {

namespace {

constexpr float kDisabledOpacity = 0.5f;
constexpr int kTitleX = 16;
// Widths of the frame pieces in the group images.
constexpr int kSide = 10;
constexpr int kBottom = 6;
constexpr int kSmallCorner = 7;
constexpr int kEdgeSourceX = 11;
constexpr int kEdgeSourceWidth = 10;
constexpr int kTileSize = 4;
// The title of a small group starts at 11, so a gap of 15 keeps 4 pixels clear after its text
// before the edge resumes.
constexpr int kTitleGap = 15;
constexpr int kSmallTitleX = 11;
constexpr int kLineGap = 8;
constexpr int kLineSourceX = 4;
constexpr int kRightSideBottom = 12;
constexpr int kRightSideTop = 5;
constexpr int kCap = 4;

// Runs in the initialiser list, so a bad type throws before an image or font is looked up.
int checkedType(int type) {
  if (type < Group::WithTitle || type > Group::Separator) throw ErrorValue("Invalid group type (%d).", type);
  return type;
}

}  // namespace

Group::Group(Object* parent, int type) : Control(parent, -1), mType(checkedType(type)) {
  mName = "Group";
  Window* window = getWindow();
  switch (mType) {
    case WithTitle:
      mFrame = window->getGroupWithTitleImage();
      mTitleFont = window->getGroupTitleFont();
      mContentInset = 34;
      break;
    case WithoutTitle:
      mFrame = window->getGroupWithoutTitleImage();
      mTitleFont = window->getGroupTitleFont();
      mContentInset = 2;
      break;
    case Separator:
      mFrame = window->getGroupSeparatorImage();
      mTitleFont = window->getDefaultFont();
      mContentInset = 0;
      break;
    // Small, TitleAndLine, TitleLineAndRightSide and TitleOnly share one image, font and inset;
    // they differ only in what drawEvent does with them.
    default:
      mFrame = window->getGroupSmallImage();
      mTitleFont = window->getDefaultFont();
      mContentInset = 3;
      break;
  }
}

Group::~Group() = default;

void Group::setTitle(const std::string& title, int red, int green, int blue) {
  mTitle = title;
  mTitleShadowColor = {red, green, blue};
}

void Group::setTitleColor(int red, int green, int blue) { mTitleColor = {red, green, blue}; }

// Follows the state latched at the start of the frame, not the current flag, so one frame does not
// mix two opacities. An inherited opacity of 0.8 becomes 0.4 when disabled.
float Group::getDrawingOpacity() const {
  return Control::getDrawingOpacity() * (mDrawnEnabled ? 1.0f : kDisabledOpacity);
}

// Reads the current flag, so disabling stops mouse input at once, even before the next frame. The
// other three mouse handlers do the same.
void Group::mouseMoveEvent(MouseEvent& event) {
  if (mEnabled) Control::mouseMoveEvent(event);
}

void Group::mousePressEvent(MouseEvent& event) {
  if (mEnabled) Control::mousePressEvent(event);
}

void Group::mouseDoubleClickEvent(MouseEvent& event) {
  if (mEnabled) Control::mouseDoubleClickEvent(event);
}

void Group::mouseReleaseEvent(MouseEvent& event) {
  if (mEnabled) Control::mouseReleaseEvent(event);
}

void Group::drawBackgroundEvent() {
  Control::drawBackgroundEvent();
  // Latched for the whole frame: if setEnabled is called while the children draw,
  // drawChildrenEvent still restores exactly when a save was made here.
  mDrawnEnabled = mEnabled;
  if (mDrawnEnabled) return;
  sefra::draw::saveAttributes(sefra::kAttribCurrent | sefra::kAttribColorBuffer);
  sefra::draw::currentColor(mSavedColor);
  sefra::draw::enableAlphaBlending();
  sefra::draw::color(1.0f, 1.0f, 1.0f, getDrawingOpacity());
}

void Group::drawChildrenEvent() {
  const auto restore = [this] {
    if (mDrawnEnabled) return;
    sefra::draw::color(mSavedColor);
    sefra::draw::restoreAttributes();
  };
  // The state must go back even when drawing a child throws, or the saved attributes would stay on
  // the stack.
  try {
    Control::drawChildrenEvent();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void Group::part(int x, int y, int sx, int sy, int width, int height) {
  mFrame->drawPartAt(x, y, sx, sy, width, height);
}

void Group::stretch(int x, int y, int width, int height, int sx, int sy, int sourceWidth, int sourceHeight) {
  mFrame->drawNinePatch(x, y, width, height, sx, sy, sourceWidth, sourceHeight, 0, 0, 0, 0);
}

// Corners unscaled, edges and centre stretched; the top edge may start late
// to leave a gap for a title.
void Group::drawFullFrame(int cornerWidth, int topEdgeStart) {
  const int t = mContentInset;
  const int fw = mFrame->getWidth();
  const int fh = mFrame->getHeight();
  // The sides and centre fill what the top row and the 6-pixel bottom leave: height 100 with inset
  // 34 gives 60.
  const int sideHeight = mHeight - t - kBottom;
  part(0, 0, 0, 0, cornerWidth, t);
  // For a small group 200 wide with a title of 50, the edge starts at 65 and is 200 - 65 - 7 = 128
  // wide, so it ends where the right corner begins.
  stretch(topEdgeStart, 0, mWidth - topEdgeStart - cornerWidth, t, kEdgeSourceX, 0, kEdgeSourceWidth, t);
  part(mWidth - cornerWidth, 0, fw - cornerWidth, 0, cornerWidth, t);
  stretch(0, t, kSide, sideHeight, 0, t, kSide, kTileSize);
  stretch(kSide, t, mWidth - 2 * kSide, sideHeight, kSide, t, kTileSize, kTileSize);
  stretch(mWidth - kSide, t, kSide, sideHeight, fw - kSide, t, kSide, kTileSize);
  part(0, mHeight - kBottom, 0, fh - kBottom, kSide, kBottom);
  stretch(kSide, mHeight - kBottom, mWidth - 2 * kSide, kBottom, kEdgeSourceX, fh - kBottom, kEdgeSourceWidth, kBottom);
  part(mWidth - kSide, mHeight - kBottom, fw - kSide, fh - kBottom, kSide, kBottom);
}

// With width 300 and a title of 60 the line runs from 68 to 300; a right gap of 10 ends it at 290,
// where drawRightSide begins.
void Group::drawTitleLine(int titleWidth, int rightGap) {
  stretch(titleWidth + kLineGap, 0, mWidth - titleWidth - kLineGap - rightGap, mContentInset, kLineSourceX, 0,
          kEdgeSourceWidth, mContentInset);
}

void Group::drawRightSide() {
  const int fw = mFrame->getWidth();
  mFrame->drawNinePatch(mWidth - kSide, 0, kSide, mHeight - kRightSideBottom, fw - kSide, 0, kSide,
                        mFrame->getHeight() - kSide, 0, 0, kRightSideTop, 0);
}

void Group::drawSeparator() {
  const int fw = mFrame->getWidth();
  const int fh = mFrame->getHeight();
  // The image keeps its own height and is centred: an image 4 high in a group of 30 starts at 13.
  const int top = (mHeight - fh) / 2;
  part(0, top, 0, 0, kCap, fh);
  stretch(kCap, top, mWidth - 2 * kCap, fh, kCap, 0, kCap, fh);
  part(mWidth - kCap, top, fw - kCap, 0, kCap, fh);
}

void Group::drawEvent() {
  const int size = mTitleFont ? mTitleFont->getSize() : 0;
  const int titleWidth = mTitleFont ? mTitleFont->getTextWidth(mTitle) : 0;
  int x = kTitleX;
  // Centres the title in the top row: inset 34 and size 14 give 10. Titles placed on the top edge
  // use minus half the size instead.
  int y = (mContentInset - size) / 2;
  const bool framed = mFrame && mFrame->isValid();
  switch (mType) {
    case Small:
      if (mTitle.empty()) {
        if (framed) drawFullFrame(kSide, kSide);
        break;
      }
      if (framed) drawFullFrame(kSmallCorner, titleWidth + kTitleGap);
      x = kSmallTitleX;
      y = -size / 2;
      break;
    case TitleAndLine:
    case TitleLineAndRightSide:
      if (framed) drawTitleLine(titleWidth, mType == TitleAndLine ? 0 : kSide);
      if (framed && mType == TitleLineAndRightSide) drawRightSide();
      x = 0;
      y = -size / 2;
      break;
    case TitleOnly:
      x = (mWidth - titleWidth - 2) / 2;
      y = -size / 2;
      break;
    case Separator:
      if (framed) drawSeparator();
      break;
    default:
      if (framed) drawFullFrame(kSide, kSide);
      break;
  }
  if (mTitle.empty() || !mTitleFont) return;
  // The shadow goes first so that the title covers it. With the title colour switched off, the
  // shadow is the only text drawn.
  mTitleFont->drawText(x, y + 1, mTitle, mTitleShadowColor.red, mTitleShadowColor.green, mTitleShadowColor.blue);
  if (mTitleColorEnabled) mTitleFont->drawText(x, y, mTitle, mTitleColor.red, mTitleColor.green, mTitleColor.blue);
}

}  // namespace Gui
