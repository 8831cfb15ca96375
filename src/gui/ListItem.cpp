#include "gui/ListItem.h"

#include <GL/glew.h>

#include "gui/Font.h"
#include "gui/PackedColor.h"
#include "gui/Png.h"
#include "gui/Tree.h"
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
  sefra::scoped_attrib colour(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  float entryColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glGetFloatv(GL_CURRENT_COLOR, entryColor);
  if (mDragged) {
    glEnable(GL_BLEND);
    glColor4ub(kDraggedRed, kDraggedGreen, kDraggedBlue, kDraggedAlpha);
    glRecti(0, y, width, y + height);
  } else if (mHighlighted) {
    glColor4ub(0, 0, 0, 255);
    glRecti(0, y, width, y + height);
  }
  glColor4fv(entryColor);
  x += mDepth * mIndent;
  if (mIcon) {
    mIcon->drawAt(x + (mIndent - mIcon->getWidth()) / 2 + mIconOffset.x,
                  y + (mHeight - mIcon->getHeight()) / 2 + mIconOffset.y);
    x += mIndent + kTextGap;
  }
  Font* font = mTree->getFont();
  if (mText.empty() || !font) return 0;
  const int textY = y + (mHeight - font->getSize()) / 2;
  const uint32_t color = mSelected ? kSelectedTextColor : 0xffffffff;
  font->drawTextWithShadow(x, textY, mText, redOf(color), greenOf(color), blueOf(color));
  return 0;
}

void ListItem::setHighlighted(bool highlighted) {
  mHighlighted = highlighted;
  mTree->update();
}

}  // namespace Gui
