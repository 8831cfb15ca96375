#pragma once
// A camera movie's project rate ("com.kova.camera.ProjectFps") as text.
// Cameras record it in frames per 1000 seconds ("23976"), some as a float
// in frames per second ("23.976").
#include <cstdint>
#include <optional>
#include <string>

namespace Clips {

// The rate in frames per 1000 seconds, rounded; none for a text that is not
// one whole decimal number, or whose rate is no frame rate (not above 0 or
// above 1000 frames per second). A value below 500 would be less than half
// a frame a second in frames per 1000 seconds, so it is a rate in frames per
// second.
std::optional<uint32_t> readProjectRate(const std::string& text);

}  // namespace Clips
