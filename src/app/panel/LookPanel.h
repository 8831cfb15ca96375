#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "guicomponents/Panel.h"

namespace Gui {
class Tab;
}

namespace LMR {

class LookModel;
class Lut3dTab;
class SlopeOffsetPowerTab;

// The look editor of the main window: an offscreen panel with a tab bar
// whose pages edit the look model directly. The finished edits of all its
// controls come out of one signal, editFinished, with the text the control
// sent. The panel keeps no look values. GUI thread only.
class LookPanel : public GuiComponents::Panel {
 public:
  static constexpr int kWidth = 955;
  static constexpr int kHeight = 203;

  LookPanel(Gui::Object* parent, LookModel& model);
  ~LookPanel() override;

  void setSize(int width, int height) override;
  // Locked: every control of both pages. Unlocked with a user LUT loaded:
  // the custom 3D LUT page with "Enable Video Look" disabled.
  void setEditingEnabled(bool enabled);
  // true disables "Enable Video Look" (HDR targets); false changes nothing.
  void lockVideoLookButton(bool lock);
  // Slots of the look model's userLutModeChanged and userLutLoaded.
  void onUserLutModeChanged(bool userLutMode);
  void onUserLutLoaded(bool loaded);

  Gui::Tab& getTabBar() { return *mTabBar; }
  SlopeOffsetPowerTab& getCdlTab() { return *mCdlTab; }
  Lut3dTab& getLut3dTab() { return *mLut3dTab; }

  boost::signals2::signal<void(std::string)> editFinished;
  // What its pages have to tell in the window's message box.
  boost::signals2::signal<void(const std::string&)> messageBoxRequested;

 private:
  void forwardEditFinished(const std::string& text);

  std::unique_ptr<Gui::Tab> mTabBar;
  std::unique_ptr<SlopeOffsetPowerTab> mCdlTab;
  std::unique_ptr<Lut3dTab> mLut3dTab;
  bool mUserLutLoaded = false;
};

}  // namespace LMR
