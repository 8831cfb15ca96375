#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Gui {
class Object;
}

namespace GuiComponents {
class InfoOverlay;
}

namespace LMR {

// The texts over the viewer, most of them transient. Two overlays take
// turns, so a second message does not hide the first: while overlay A shows
// another text the new one goes to B, 50 pixels below the centre. Both are
// the window's children and start hidden.
class ViewerMessages {
 public:
  // How long a notice over the viewer stays, in seconds.
  static constexpr double kNoticeSeconds = 3.0;
  // A notice that stays until the messages are hidden.
  static constexpr double kUntilHidden = 0.0;

  // framesFollow: whether the viewer's frames come anyway (a clip plays), so
  // that the notices' fades are drawn with them.
  ViewerMessages(Gui::Object* window, const std::function<bool()>& framesFollow);
  ~ViewerMessages();
  ViewerMessages(const ViewerMessages&) = delete;
  ViewerMessages& operator=(const ViewerMessages&) = delete;

  void show(Gui::Object* viewer, const std::string& text, double seconds);
  void hide();
  GuiComponents::InfoOverlay* getOverlayA() const { return mOverlayA.get(); }
  GuiComponents::InfoOverlay* getOverlayB() const { return mOverlayB.get(); }

 private:
  Gui::Object* mWindow;
  std::unique_ptr<GuiComponents::InfoOverlay> mOverlayA;
  std::unique_ptr<GuiComponents::InfoOverlay> mOverlayB;
  std::string mTextA = " ";
  std::string mTextB;
};

}  // namespace LMR
