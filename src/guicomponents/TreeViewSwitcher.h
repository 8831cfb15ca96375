#pragma once

#include <memory>

#include <boost/signals2/signal.hpp>

#include "gui/Object.h"

namespace Gui {
class Button;
class Png;
}

namespace GuiComponents {

// The two toggle buttons in the browser's title bar that choose between one
// text row per entry and a preview tile per clip. Every click, also on the
// button already checked, announces the mode.
class TreeViewSwitcher : public Gui::Object {
 public:
  enum ViewType { List = 0, Preview = 1 };

  explicit TreeViewSwitcher(Gui::Object* parent);
  ~TreeViewSwitcher() override;

  void setSize(int width, int height) override;
  void setViewType(ViewType type);
  ViewType getViewType() const { return viewType; }

  boost::signals2::signal<void(ViewType)> viewTypeChanged;

 private:
  std::unique_ptr<Gui::Button> makeButton(Gui::Png* skin, ViewType type, const char* toolTip);

  ViewType viewType = List;
  std::unique_ptr<Gui::Button> listButton;
  std::unique_ptr<Gui::Button> previewButton;
};

}  // namespace GuiComponents
