#pragma once
// ProRes frames decoded straight into the rows a frame's owner offers,
// sparing a 'b64a' frame and a pass converting it.
#include <cstdint>
#include <functional>

#include "clips/reader/ClipImage.h"

struct ProResPixelBuffer;

namespace Clips {

// When image's owner offers rows (RGBA rows before RGB ones) and the
// decoder's rows of this width need no room for macroblock padding (only
// then do frames of packed rows not overlap), decode writes the frame into
// them and image is left kInRgbaRows or kInRgbRows of width x height; true
// then. Otherwise nothing is decoded and image is left
// as it was. decode throws when the frame cannot be decoded.
bool decodeIntoOfferedRows(ClipImage& image, uint32_t width, uint32_t height,
                           const std::function<void(const ProResPixelBuffer& rows)>& decode);

}  // namespace Clips
