#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "clips/reader/ClipReadings.h"

// The readings of a clip's exposure index, project rate and squeeze on any
// text: the input is split at its first two zero bytes into the ratio, the
// firmware version and a number text. Every reading must give a usable value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t first = input.find('\0');
  const std::string ratio = input.substr(0, first);
  const std::string rest = first == std::string::npos ? std::string() : input.substr(first + 1);
  const size_t second = rest.find('\0');
  const std::string version = rest.substr(0, second);
  const std::string number = second == std::string::npos ? std::string() : rest.substr(second + 1);

  Clips::ClipKeyMap keys{{"com.kova.camera.PixelAspectRatio", ratio},
                       {"com.kova.camera.SupVersion", version},
                       {"com.kova.camera.CameraModel", "KOVA VESTA Tiko"}};
  const Clips::ClipSqueeze squeeze = Clips::squeezeFromKeys(keys);
  if (!std::isfinite(squeeze.factor) || squeeze.factor <= 0.0) std::abort();
  if (Clips::exposureIndexFromText(number) == 0) std::abort();
  const int rate = Clips::leadingInteger(number);
  const double autoRate = Clips::autoRateOf(static_cast<uint32_t>(rate < 0 ? 0 : rate));
  if (!(autoRate > 0.0)) std::abort();
  return 0;
}
