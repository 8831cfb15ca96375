#pragma once

#include "gui/Object.h"
#include "gui/Xy.h"
#include "sefra/Shader.h"
#include "sefra/Texture.h"

namespace GuiComponents {

// A container whose children are drawn into an offscreen texture and then
// composited onto the window at an overall opacity. '-' and '+' over the
// panel fade it between 1.0 and 0.4; pressing on a tab inside it and moving
// more than 100 pixels drags the whole panel.
class Panel : public Gui::Object {
 public:
  // Throws ErrorValue when the compositing shader cannot be built.
  explicit Panel(Gui::Object* parent);
  ~Panel() override;

  void setSize(int width, int height) override;
  void mouseMoveEvent(Gui::MouseEvent& event) override;
  void mousePressEvent(Gui::MouseEvent& event) override;
  void mouseReleaseEvent(Gui::MouseEvent& event) override;
  void keyPressEvent(Gui::KeyEvent& event) override;
  void drawBackgroundEvent() override;
  void drawChildrenEvent() override;
  // The children's rectangles are expressed in the offscreen texture.
  int getWindowRect(int& x, int& y, int& width, int& height) const override;

  double getOpacity() const;
  bool hasOffscreen() const { return mOffscreen.isCreated(); }
  const sefra::Texture& getOffscreen() const { return mOffscreen; }
  bool isDragging() const { return mDragging; }

 private:
  // Inside the absolute rectangle; the far edges count when inclusive.
  bool contains(int x, int y, bool inclusive) const;
  void replaceOffscreen(int width, int height);

  sefra::Texture mOffscreen;
  sefra::Shader mOpacityShader;
  bool mPressed = false;
  bool mDragging = false;
  Gui::Xy<int> mPressPosition{0, 0};
  double mFade = 0.0;
};

}  // namespace GuiComponents
