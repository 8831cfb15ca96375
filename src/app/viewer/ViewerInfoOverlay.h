#pragma once

#include <string>
#include <vector>

#include "guicomponents/ViewerInfoOverlay.h"

namespace Gui {
class Font;
}

namespace LMR {

// The lines over the viewer's top-left corner: the name of what is shown,
// the name of its frame format, and in red the warning that an HDR colour
// space is loaded on a display that cannot show it.
class ViewerInfoOverlay : public GuiComponents::ViewerInfoOverlay {
 public:
  explicit ViewerInfoOverlay(Gui::Object* parent);
  ~ViewerInfoOverlay() override;

  void drawEvent() override;
  // Two lines: the name and the frame format of width x height (decimal
  // texts, compared as they stand).
  void setFrameInformation(std::string name, std::string width, std::string height);
  void setHdrWarning(bool on);
  bool getHdrWarning() const { return hdrWarning; }
  const std::vector<std::string>& getWarningLines() const { return warningLines; }

  // The table's name for the size, "Custom Framesize (WxH)" for any other
  // (at most 127 bytes), empty when both texts are.
  static std::string frameFormatName(const std::string& width, const std::string& height);

 private:
  Gui::Font* largeFont = nullptr;
  Gui::Font* smallFont = nullptr;
  std::vector<std::string> warningLines;
  bool hdrWarning = false;
};

}  // namespace LMR
