/*
 * Appends ready-made rows to the end of a caller's list, so a core can mix them with rows of its
 * own before handing the list to setParameters.
 */
#pragma once
// Parameter rows the camera image cores share: the white balance of a camera
// pipeline and the scaler's settings.
#include <vector>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicParameter.h"

namespace CameraImageCore {

inline void appendWhiteBalanceRows(std::vector<Parameter>& p) {
  p.push_back(parameterRow(ParameterId::kColorTemperature, 3200, 2000, 11000, Parameter::kInternal));
  // Read-only, unlike its neighbours: the core works this value out itself.
  p.push_back(parameterRow(ParameterId::kFoundColorTemperature, 3200, 2000, 11000, Parameter::kInternal, true));
  p.push_back(parameterRow(ParameterId::kTint, 0, -16, 16, Parameter::kInternal));
  // The gains are settings, so a look file stores them on request, while temperature and tint are
  // internal and stay out of it.
  p.push_back(parameterRow(ParameterId::kGainRed, 1, 0.43, 27, Parameter::kSetting));
  p.push_back(parameterRow(ParameterId::kGainBlue, 1, 0.43, 27, Parameter::kSetting));
}

inline void appendScalerRows(std::vector<Parameter>& p) {
  p.push_back(parameterRow(ParameterId::kScalerInputSize, 1, 1, 8000, Parameter::kSetting));
  p.push_back(parameterRow(ParameterId::kScalerOutputSize, 1, 1, 8000, Parameter::kSetting));
  p.push_back(parameterRow(ParameterId::kScalerSharpness, 0.5, 0, 1, Parameter::kSetting));
  p.push_back(parameterRow(ParameterId::kScalerFrequency, 0.5, 0, 1, Parameter::kSetting));
}

}  // namespace CameraImageCore
