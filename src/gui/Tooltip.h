#pragma once

#include <memory>
#include <string>

#include "gui/Object.h"

namespace Gui {

class Font;
class Png;
class TimerInterface;

// A control's help bubble. A move inside the control arms a one-shot timer;
// when it runs out the bubble is shown above the control, centred on it and
// kept inside the window, until the pointer leaves the control or the window
// hides it on a press, a wheel turn or a key. The timeout is handed to the GUI
// thread, so the bubble's state is only ever touched there.
class Tooltip : public Object {
 public:
  explicit Tooltip(Object* control);
  ~Tooltip() override;

  void setText(const std::string& text);
  const std::string& getText() const { return mText; }
  // Never shorter than 0.1 s.
  void setDelay(double seconds);
  double getDelay() const { return mDelay; }
  bool isShown() const { return mShown; }
  TimerInterface* getTimer() const { return mTimer.get(); }

  void setVisible(bool visible) override;
  void mouseMoveEvent(MouseEvent& event) override;
  void drawOverlayEvent() override;
  bool showsOverlay() const override { return mShown; }

 private:
  struct Arming;

  void onTimeout();

  Font* mFont;
  Png* mImage;
  std::unique_ptr<TimerInterface> mTimer;
  std::string mText;
  double mDelay = 1.5;
  bool mShown = false;
  // Shared with the timeout on its way to the GUI thread: tells it whether
  // the tooltip still exists and has not been hidden since the timer fired.
  std::shared_ptr<Arming> mArming;
};

}  // namespace Gui
