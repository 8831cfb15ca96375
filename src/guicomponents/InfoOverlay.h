#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "gui/Object.h"

namespace Gui {
class Label;
class Png;
class TimerWindows;
}  // namespace Gui

namespace GuiComponents {

// A short notice over a control: one centred line in a framed, shadowed box
// that fades out by itself some time after it was shown.
class InfoOverlay : public Gui::Object {
 public:
  explicit InfoOverlay(Gui::Object* parent, int layer = 2000);
  ~InfoOverlay() override;

  void setVisible(bool visible) override;
  void setSize(int width, int height) override;
  void drawBackgroundEvent() override;
  void drawChildrenEvent() override;

  void setText(const std::string& text);
  std::string getText() const;
  void fitToText();
  void centerIn(Gui::Object& control);
  void placeIn(Gui::Object& control, int dx, int dy);
  // Full opacity for the delay, then the fade steps.
  void fade(double seconds);
  // One step of the fade: dims, then schedules the next step or hides.
  void fadeStep();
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
  // Expires with the overlay, so that a step posted from the timer thread
  // never reaches a destroyed overlay.
  std::shared_ptr<InfoOverlay*> mAlive;
};

}  // namespace GuiComponents
