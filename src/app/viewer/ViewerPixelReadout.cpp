#include "app/viewer/PixelPickerValues.h"
#include "app/viewer/Viewer.h"

namespace LMR {

// The picker's values of the rendered picture (one pixel or a 5x5 mean) as
// 10-bit codes and percentages, over the picture without display
// calibration magnified.
bool Viewer::drawPixelReadout() {
  refreshPickerTextures(true);
  sefra::Texture* magnifier = magnifierTexture.isCreated() ? &magnifierTexture : nullptr;
  return drawReadout(magnifier, "  %", [this](Gui::Xy<int>& pixel, const ReadoutRows& rows) {
    std::array<int, 3> values{0, 0, 0};
    if (valueTexture.isCreated()) {
      values =
          PixelPickerValues::read(pixelPickerType, pixel.x, pixel.y, valueTexture.getWidth(), valueTexture.getHeight(),
                                  [this](int px, int py) { return valueTexture.getPixel(px, py); });
    }
    const bool single = PixelPickerValues::isSinglePixel(pixelPickerType);
    const char* const singleNames[3] = {"R", "G", "B"};
    const char* const blockNames[3] = {"R[5x5]", "G[5x5]", "B[5x5]"};
    for (int c = 0; c < 3; ++c) {
      drawReadoutText(rows.columns[c], rows.top, single ? singleNames[c] : blockNames[c], kReadoutLabelColour);
      const std::array<int, 3> colour = getChannelTextColor(pixel, c);
      drawReadoutText(rows.columns[c], rows.top + rows.step, PixelPickerValues::tenBitText(values[c]), colour);
      drawReadoutText(rows.columns[c], rows.top + 2 * rows.step, PixelPickerValues::percentText(values[c]), colour);
    }
  });
}

}  // namespace LMR
