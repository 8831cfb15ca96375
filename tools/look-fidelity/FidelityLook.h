#pragma once

#include <functional>
#include <string>
#include <vector>

namespace LMR {
class LookModel;
}

namespace LookFidelity {

// One look of the table: made as a new look in its target colour space (an
// HDR target brings its built-in look), then edited on the model as the
// look panel edits it.
struct FidelityLook {
  std::string name;
  std::string target;
  // scratch names a folder the edit may write files into (a user 3D LUT).
  std::function<void(LMR::LookModel& model, const std::string& scratch)> edit;

  // Default, CDL only, CDL with saturation, the video look with its tone
  // map, a user 3D LUT, the video look in each SDR target, the HDR looks.
  static std::vector<FidelityLook> catalogue();
};

}  // namespace LookFidelity
