#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "gui/Object.h"

namespace Gui {
class Font;
}

namespace GuiComponents {

// A block of information lines at the top-left corner: a large first line
// and smaller further ones. The lines may be set from any thread.
class ViewerInfoOverlay : public Gui::Object {
 public:
  explicit ViewerInfoOverlay(Gui::Object* parent);
  ~ViewerInfoOverlay() override;

  void drawEvent() override;
  void setLines(const std::vector<std::string>& lines);
  void clearLines();
  std::vector<std::string> getLines();
  void setAllLinesLarge(bool large) { mAllLinesLarge = large; }
  // The top of each line as drawEvent places them.
  std::vector<int> lineTops();

 private:
  Gui::Font* mLargeFont = nullptr;
  Gui::Font* mSmallFont = nullptr;
  std::vector<std::string> mLines;
  std::mutex mLinesMutex;
  bool mAllLinesLarge = false;
};

}  // namespace GuiComponents
