#pragma once

#include <string>

#include "gui/Control.h"

namespace Gui {

class Font;
class Png;

// The framed container: one of seven frame looks from the built-in group
// images, an optional title, and a top inset for the content. A disabled
// group draws itself and its children at half opacity and keeps mouse input
// from them.
class Group : public Control {
 public:
  enum Type {
    WithTitle = 0,
    WithoutTitle = 1,
    Small = 2,
    TitleAndLine = 3,
    TitleLineAndRightSide = 4,
    TitleOnly = 5,
    Separator = 6,
  };

  // Throws ErrorValue for a type outside 0..6.
  Group(Object* parent, int type);
  ~Group() override;

  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void mouseDoubleClickEvent(MouseEvent& event) override;
  void mouseReleaseEvent(MouseEvent& event) override;
  void drawBackgroundEvent() override;
  void drawEvent() override;
  void drawChildrenEvent() override;
  float getDrawingOpacity() const override;

  // The colour is the title's shadow, drawn one pixel lower.
  void setTitle(const std::string& title, int red, int green, int blue);
  const std::string& getTitle() const { return mTitle; }
  void setTitleColor(int red, int green, int blue);
  void setTitleColorEnabled(bool enabled) { mTitleColorEnabled = enabled; }
  void setTitleFont(Font* font) { mTitleFont = font; }
  int getContentInset() const { return mContentInset; }
  // Applies from the next frame.
  void setEnabled(bool enabled) { mEnabled = enabled; }
  bool isEnabled() const { return mEnabled; }

 private:
  struct Rgb {
    int red;
    int green;
    int blue;
  };

  void drawFullFrame(int cornerWidth, int topEdgeStart);
  void drawTitleLine(int titleWidth, int rightGap);
  void drawRightSide();
  void drawSeparator();
  void part(int x, int y, int sx, int sy, int width, int height);
  void stretch(int x, int y, int width, int height, int sx, int sy, int sourceWidth, int sourceHeight);

  int mType;
  Png* mFrame = nullptr;
  Font* mTitleFont = nullptr;
  Rgb mTitleShadowColor{0, 0, 0};
  Rgb mTitleColor{255, 255, 255};
  bool mTitleColorEnabled = true;
  std::string mTitle;
  int mContentInset = 0;
  bool mEnabled = true;
  bool mDrawnEnabled = true;
  float mSavedColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace Gui
