#pragma once

#include <cstdint>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Object.h"
#include "gui/Xy.h"

namespace Gui {

class Font;
class Png;

// The toolkit's modal box: a framed object on layer 1000 with a title bar.
// While shown it holds the window's mouse and keyboard grab, can be dragged
// by any press that no child takes, and closes on Return (accept) or Escape
// (reject), emitting mClosed.
class Dialog : public Object {
 public:
  explicit Dialog(Object* parent);
  ~Dialog() override;

  void setVisible(bool visible) override;
  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void mouseReleaseEvent(MouseEvent& event) override;
  void keyPressEvent(KeyEvent& event) override;
  void drawBackgroundEvent() override;
  int getShadowReach() const override;
  virtual void accept();
  virtual void reject();

  void setTitle(const std::string& title) { mTitle = title; }
  const std::string& getTitle() const { return mTitle; }
  // Packed 0xRRGGBBAA; the alpha byte is not used.
  void setTitleColor(uint32_t color);
  void setTitleShadow(bool shadow);
  void setFrameBorders(int titleBarHeight, int left, int right, int bottom);
  int getTitleBarHeight() const { return mTitleBarHeight; }
  void centerInWindow();
  bool isDragging() const { return mDragging; }

  boost::signals2::signal<void()> mClosed;

 protected:
  void close();

  Font* mTitleFont;
  Png* mFrameImage;
  Png* mShadowImage;
  std::string mTitle;
  uint32_t mTitleColor = 0xFFFFFF00;
  int mTitleBarHeight = 34;
  int mFrameLeft = 10;
  int mFrameRight = 10;
  int mFrameBottom = 6;
  bool mTitleShadow = true;
  bool mDragging = false;
  Xy<int> mDragOffset;
};

}  // namespace Gui
