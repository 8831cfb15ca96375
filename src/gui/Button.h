#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Control.h"
#include "gui/Xy.h"

namespace Gui {

class Font;
class Png;

// Visual states of a skin; a skin holds a frame for each state whose bit is
// set in its mask, in bit order from left to right.
enum SkinState : int {
  kStateNormal = 0x001,
  kStateHover = 0x002,
  kStateHoverChecked = 0x004,
  kStateChecked = 0x008,
  kStatePressed = 0x010,
  kStateActive = 0x020,
  kStatePressedActive = 0x040,
  kStateDisabled = 0x080,
  kStateDisabledChecked = 0x100,
};

// The push button: a skin strip with one frame per state drawn as a
// nine-patch over the whole button, an optional icon strip centred on it and
// a centred text line. Any mouse button presses it. GUI thread only.
class Button : public Control {
 public:
  explicit Button(Object* parent);
  ~Button() override;

  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void mouseDoubleClickEvent(MouseEvent& event) override;
  void mouseReleaseEvent(MouseEvent& event) override;
  void drawEvent() override;
  virtual void adjustSize();

  void setText(const std::string& text) { mText = text; }
  const std::string& getText() const { return mText; }
  void setTextColor(uint32_t color) { mTextColor = color; }
  void setSkin(Png* skin) { mSkin = skin; }
  Png* getSkin() const { return mSkin; }
  void setSkinStates(int mask);
  void setBorderSize(int size) { mBorderSize = size; }
  // A mask below 2 means one frame, the normal one, covering the whole icon.
  void setIcon(Png* icon, int mask, const Xy<int>& offset);
  void setActive(bool active) { mActive = active; }
  bool isActive() const { return mActive; }
  void setChecked(bool checked) { mChecked = checked; }
  bool isChecked() const { return mChecked; }
  void setEnabled(bool enabled) { mEnabled = enabled; }
  bool isEnabled() const { return mEnabled; }
  bool isPressed() const { return mPressed; }
  bool isHovered() const { return mHover; }
  // The frame of the button's current state in a strip of that mask and
  // frame width, as a horizontal pixel offset.
  int skinFrameOffset(int frameWidth) const;

  // Released inside after a press.
  boost::signals2::signal<void(Control&)> clicked;
  // Pressed inside.
  boost::signals2::signal<void(Control&)> pressed;
  // Released after a press, inside or not.
  boost::signals2::signal<void(Control&)> released;

 protected:
  // Right and bottom edges included.
  bool isOver(int x, int y) const;

  Png* mSkin;
  int mSkinStates = 0;
  int mSkinFrameCount = 0;
  int mBorderSize = 5;
  std::array<int, 9> mSkinFrames{};
  bool mHover = false;
  bool mPressed = false;
  bool mActive = false;
  bool mChecked = false;
  bool mEnabled = true;
  Png* mIcon = nullptr;
  int mIconStates = 0;
  int mIconFrameCount = 0;
  std::array<int, 9> mIconFrames{};
  Xy<int> mIconOffset{0, 0};
  Font* mFont;
  std::string mText;
  uint32_t mTextColor = 0xFFFFFFFF;

 private:
  int frameOffset(int mask, const std::array<int, 9>& frames, int frameWidth) const;
};

}  // namespace Gui
