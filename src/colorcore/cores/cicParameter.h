#pragma once

#include <cfloat>

namespace CameraImageCore {

// One numbered parameter of an image core. Without an explicit range the
// bounds are the smallest positive normal double and the largest double.
struct Parameter {
  // Groups: what the look file stores.
  static constexpr int kInternal = 0;  // white balance, normalisation
  static constexpr int kLook = 1;      // look parameters
  static constexpr int kSetting = 2;   // stored with the look on request

  int id = 0;
  double value = 0.0;
  double defaultValue = 0.0;
  double minValue = DBL_MIN;
  double maxValue = DBL_MAX;
  int group = kInternal;
  bool readOnly = false;

  // Whether a look file stores it: look parameters always, settings too when
  // asked for.
  bool isStored(bool withSettings) const {
    return withSettings ? group != kInternal : group == kLook;
  }
};

// A parameter that starts at its default.
inline Parameter parameterRow(int id, double value, double minValue, double maxValue, int group,
                              bool readOnly = false) {
  return Parameter{id, value, value, minValue, maxValue, group, readOnly};
}

}  // namespace CameraImageCore
