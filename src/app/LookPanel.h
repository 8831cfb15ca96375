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
  void setEditingEnabled(bool enabled);

  Gui::Tab& getTabBar() { return *mTabBar; }
  SlopeOffsetPowerTab& getCdlTab() { return *mCdlTab; }

  boost::signals2::signal<void(std::string)> editFinished;

 private:
  void forwardEditFinished(const std::string& text);

  std::unique_ptr<Gui::Tab> mTabBar;
  std::unique_ptr<SlopeOffsetPowerTab> mCdlTab;
};

}  // namespace LMR
