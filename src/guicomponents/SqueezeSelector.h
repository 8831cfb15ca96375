#pragma once

#include <boost/signals2/signal.hpp>

#include "gui/Control.h"

namespace Gui {
class DropdownList;
class Png;
}  // namespace Gui

namespace GuiComponents {

// The toolbar control for the viewer's anamorphic desqueeze factor: an image
// button showing the current factor and, while the pointer is over it, an
// arrow that opens the list of the eight factors. Choosing one reports its
// factor. GUI thread only.
class SqueezeSelector : public Gui::Control {
 public:
  static constexpr int kEntryCount = 8;

  explicit SqueezeSelector(Gui::Object* parent);
  ~SqueezeSelector() override;

  void mouseMoveEvent(Gui::MouseEvent& event) override;
  void mousePressEvent(Gui::MouseEvent& event) override;
  void mouseDoubleClickEvent(Gui::MouseEvent& event) override;
  void mouseReleaseEvent(Gui::MouseEvent& event) override;
  void drawEvent() override;
  virtual void adjustSize();

  // 0 to 7 shows that entry and reports its factor; any other index is kept
  // without icon and reports nothing.
  void setSqueezeIndex(int index);
  int getSqueezeIndex() const { return mSqueezeIndex; }
  void setActive(bool active) { mActive = active; }
  bool isActive() const { return mActive; }
  bool isPressed() const { return mPressed; }
  bool isListOpen() const;
  Gui::DropdownList* getList() const { return mList; }
  Gui::Png* getButtonImage() const { return mButtonImage; }
  Gui::Png* getIconImage() const { return mIconImage; }

  // The factor of an entry index, 1.0 outside 0 to 7.
  static double factorOf(int index);
  // The list text of an entry index.
  static const char* textOf(int index);

  boost::signals2::signal<void(double)> factorSelected;
  boost::signals2::signal<void(Gui::Control&)> clicked;

 private:
  void listChosen();
  void openList();
  int frameWidth() const;
  int arrowWidth() const;

  int mFrameCount = 4;
  Gui::Png* mButtonImage = nullptr;
  Gui::Png* mIconImage = nullptr;
  Gui::Png* mArrowImage = nullptr;
  bool mHover = false;
  bool mOverArrow = false;
  bool mBeyondArrow = false;
  bool mPressed = false;
  bool mActive = false;
  int mSqueezeIndex = 0;
  Gui::DropdownList* mList;
};

}  // namespace GuiComponents
