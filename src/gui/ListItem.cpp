/*
 * Paints a list row in layers: the state fill, then the icon, then the shadowed text. The
 * attribute guard undoes the colour and blending changes when drawItem returns.
 */
#include "gui/ListItem.h"

#include "gui/Font.h"
#include "gui/PackedColor.h"
#include "gui/Png.h"
#include "gui/Tree.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"

namespace Gui {

namespace {

constexpr int kTextGap = 5;
constexpr unsigned char kDraggedRed = 145;
constexpr unsigned char kDraggedGreen = 156;
constexpr unsigned char kDraggedBlue = 112;
constexpr unsigned char kDraggedAlpha = 128;

}  // namespace

ListItem::ListItem(Tree* tree) : TreeItem(tree) {}

ListItem::~ListItem() = default;

int ListItem::drawItem(int x, int y, int width, int height, bool drawArrow) {
  (void)drawArrow;
  sefra::scoped_attrib colour(sefra::kAttribColorBuffer | sefra::kAttribCurrent);
  float entryColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // The caller's colour is read before a fill replaces it, and set again below so that the icon is
  // drawn with it.
  sefra::draw::currentColor(entryColor);
  // Dragging wins over highlighting. Both fills start at 0, not at x, so they also cover the
  // indentation.
  if (mDragged) {
    sefra::draw::enableBlending();
    sefra::draw::colorBytes(kDraggedRed, kDraggedGreen, kDraggedBlue, kDraggedAlpha);
    sefra::draw::rectangle(0, y, width, y + height);
  } else if (mHighlighted) {
    sefra::draw::colorBytes(0, 0, 0, 255);
    sefra::draw::rectangle(0, y, width, y + height);
  }
  sefra::draw::color(entryColor);
  x += mDepth * mIndent;
  if (mIcon) {
    // The icon is centred in a column mIndent wide: indent 20 and icon 16 leave 2 on each side,
    // before its offset.
    mIcon->drawAt(x + (mIndent - mIcon->getWidth()) / 2 + mIconOffset.x,
                  y + (mHeight - mIcon->getHeight()) / 2 + mIconOffset.y);
    x += mIndent + kTextGap;
  }
  Font* font = mOwner->getFont();
  if (mText.empty() || !font) return 0;
  const int textY = y + (mHeight - font->getSize()) / 2;
  const uint32_t color = mSelected ? kSelectedTextColor : 0xffffffff;
  font->drawTextWithShadow(x, textY, mText, redOf(color), greenOf(color), blueOf(color));
  return 0;
}

void ListItem::setHighlighted(bool highlighted) {
  mHighlighted = highlighted;
  mOwner->redraw();
}

}  // namespace Gui
