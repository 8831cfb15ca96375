#pragma once

#include <map>
#include <memory>
#include <string>

#include "guicomponents/Panel.h"

namespace Gui {
class Tab;
}

namespace LMR {

class MetaDataTab;

// The floating panel with the current clip's metadata in three tabs:
// "General Information", "Clip, Camera & Image" and "Look & Color".
class MetaDataPanel : public GuiComponents::Panel {
 public:
  explicit MetaDataPanel(Gui::Object* parent);
  ~MetaDataPanel() override;

  // Null for a name the panel does not hold.
  MetaDataTab* getTab(const std::string& name) const;
  // Empties every value; the stored groups stay for the next showing.
  void clear();
  // Refills every tab from its stored groups, then shows or hides.
  void setVisible(bool visible) override;
  void setSize(int width, int height) override;

  Gui::Tab* getTabBar() const { return mTabBar.get(); }

 private:
  std::unique_ptr<Gui::Tab> mTabBar;
  std::map<std::string, std::unique_ptr<MetaDataTab>> mTabs;
};

}  // namespace LMR
