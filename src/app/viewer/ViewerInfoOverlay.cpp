#include "app/viewer/ViewerInfoOverlay.h"

#include "gui/Font.h"
#include "gui/KovaResource.h"
#include "gui/Window.h"

namespace LMR {

namespace {

struct FrameFormat {
  const char* width;
  const char* height;
  const char* name;
};

// Searched from the top; the first row whose texts both match wins.
const FrameFormat kFrameFormats[] = {
    {"1920", "1080", "HD (1920x1080)"},
    {"2048", "1152", "2K (2048x1152)"},
    {"2048", "1536", "2K 4:3 (2048x1536)"},
    {"2880", "2160", "2.8K (2880x2160)"},
    {"3200", "1800", "3.2K (3200x1800)"},
    {"3164", "1778", "3.2K (3164x1778)"},
    {"2048", "858", "2K Anamorphic (2048x858)"},
    {"4096", "1716", "4K Cine Anamorphic (4096x1716)"},
    {"3840", "2160", "UHD 1 (3840x2160)"},
    {"3424", "2202", "3.4K (3424x2202)"},
    {"4096", "2636", "4K Cine (4096x2636)"},
    {"4480", "1856", "4.5K (4480x1856)"},
    {"4480", "3096", "4.5K (4480x3096)"},
    {"4352", "2912", "4.3K (4352x2912)"},
    {"4096", "1728", "4K Cine (4096x1728)"},
    {"4352", "2448", "4.5K (4352x2448)"},
    {"4480", "2512", "4.5K (4480x2512)"},
    {"4352", "3088", "4.5K (4352x3088)"},
    {"4440", "3104", "4.5K (4440x3104)"},
    {"4440", "2512", "4.5K (4440x2512)"},
};

constexpr size_t kLongestName = 127;
constexpr int kOverlayLayer = 5000;

}  // namespace

ViewerInfoOverlay::ViewerInfoOverlay(Gui::Object* parent) : GuiComponents::ViewerInfoOverlay(parent) {
  // Only the value changes: the overlay keeps the place among its siblings
  // that layer 200 gave it, and later siblings compare with 5000.
  mLayer = kOverlayLayer;
  if (mWindow) {
    if (auto* resources = dynamic_cast<Gui::KovaResource*>(mWindow->getResource())) {
      largeFont = resources->mFont14;
      smallFont = resources->mFont10;
    }
  }
}

ViewerInfoOverlay::~ViewerInfoOverlay() = default;

std::string ViewerInfoOverlay::frameFormatName(const std::string& width, const std::string& height) {
  for (const FrameFormat& format : kFrameFormats) {
    if (width == format.width && height == format.height) return format.name;
  }
  if (width.empty() && height.empty()) return std::string();
  return ("Custom Framesize (" + width + "x" + height + ")").substr(0, kLongestName);
}

void ViewerInfoOverlay::setFrameInformation(std::string name, std::string width, std::string height) {
  setLines({std::move(name), frameFormatName(width, height)});
  update();
}

void ViewerInfoOverlay::setHdrWarning(bool on) {
  hdrWarning = on;
  warningLines.clear();
  if (on) warningLines.push_back("HDR color space loaded. Display is not HDR compatible.");
  update();
}

void ViewerInfoOverlay::drawEvent() {
  const std::vector<int> tops = lineTops();
  if (tops.empty()) return;
  GuiComponents::ViewerInfoOverlay::drawEvent();
  if (!largeFont || !smallFont) return;
  const int step = smallFont->getSize() + 3;
  // Below the last information line: the first one is followed by the large
  // font's size and 4, every further one by the small font's size and 3.
  int y = tops.size() == 1 ? tops[0] + largeFont->getSize() + 4 : tops.back() + step;
  for (const std::string& line : warningLines) {
    smallFont->drawTextWithShadow(0, y, line, 255, 0, 0);
    y += step;
  }
}

}  // namespace LMR
