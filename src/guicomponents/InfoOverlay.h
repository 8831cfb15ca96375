#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "gui/Object.h"

namespace Gui {
class Label;
class Png;
class TimerWindows;
}  // namespace Gui

namespace GuiComponents {

// A short notice over a control: centred lines in a framed, shadowed box
// that fades out by itself some time after it was shown, or stays until it
// is hidden.
class InfoOverlay : public Gui::Object {
 public:
  explicit InfoOverlay(Gui::Object* parent, int layer = 2000);
  ~InfoOverlay() override;

  void setVisible(bool visible) override;
  void setSize(int width, int height) override;
  void drawBackgroundEvent() override;
  int getShadowReach() const override;
  void drawChildrenEvent() override;

  void setText(const std::string& text);
  std::string getText() const;
  void fitToText();
  // The text with each line broken, at blanks where it can, else after a
  // '/' or between characters, so that the box is at most maxWidth wide;
  // then the box fits it.
  void fitToText(const std::string& text, int maxWidth);
  void centerIn(Gui::Object& control);
  void placeIn(Gui::Object& control, int dx, int dy);
  // Full opacity for the delay, then the fade steps.
  void fade(double seconds);
  // Full opacity until the overlay is hidden.
  void hold();
  bool isHeld() const { return mHeld; }
  // One step of the fade: dims, then schedules the next step or hides.
  void fadeStep();
  // While this says frames come anyway (a clip playing under the notice), a
  // step of the fade is drawn with the next of them instead of a draw of its
  // own, which would draw the picture under it again.
  void setFramesFollow(std::function<bool()> framesFollow) { mFramesFollow = std::move(framesFollow); }
  double getOpacity() const { return mOpacity; }
  // The label's text fades with the box.
  float getDrawingOpacity() const override;
  Gui::Label& getLabel() { return *mLabel; }

 private:
  Gui::Png* mBackground = nullptr;
  Gui::Png* mShadow = nullptr;
  std::unique_ptr<Gui::Label> mLabel;
  std::unique_ptr<Gui::TimerWindows> mFadeTimer;
  double mOpacity = 1.0;
  bool mHeld = false;
  std::function<bool()> mFramesFollow;
  // Expires with the overlay, so that a step posted from the timer thread
  // never reaches a destroyed overlay.
  std::shared_ptr<InfoOverlay*> mAlive;
};

}  // namespace GuiComponents
