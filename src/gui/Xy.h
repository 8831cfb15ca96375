#pragma once

namespace Gui {

// A pair of components: positions, sizes and deltas, copied by value.
template <typename T>
class Xy {
 public:
  Xy() = default;
  Xy(T xValue, T yValue) : x(xValue), y(yValue) {}

  T x{};
  T y{};
};

}  // namespace Gui
