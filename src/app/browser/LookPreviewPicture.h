#pragma once

#include <cstdint>

namespace Tobel {
template <class T>
class img;
}

namespace LMR {

// The picture look previews are rendered on until the user hands over a
// viewer image: a small chart in the camera's log encoding (a grey ramp over
// fourteen stops, three rows of colour patches and an eleven-step grey scale).
class LookPreviewPicture {
 public:
  static constexpr int32_t kWidth = 384;
  static constexpr int32_t kHeight = 216;
  // Code values stay inside what the camera records for such a scene.
  static constexpr uint16_t kLowestCode = 3263;
  static constexpr uint16_t kHighestCode = 51201;

  // Allocates three planes of kHeight x kWidth in image and paints the chart.
  static void paint(Tobel::img<unsigned short>& image);
};

}  // namespace LMR
