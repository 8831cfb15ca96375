// The hand-over of a QuickTime clip's look keys to the look model, on key
// maps made from arbitrary bytes. After each take, refused or not, the look
// goes back to the default video look, as the window does after a refusal,
// and must be exactly the default again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"

namespace {

constexpr const char* kKeys[] = {"com.kova.camera.look.name",
                                 "com.kova.camera.LookFileActive",
                                 "com.apple.proapps.color.asc-cdl",
                                 "com.kova.camera.look.video_param",
                                 "com.kova.camera.look.video_param_with_target_colorspace",
                                 "com.kova.camera.look.video_param_v2",
                                 "com.kova.camera.look.lut3d.master",
                                 "com.kova.camera.look.lut3d",
                                 "com.kova.camera.look.information"};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

// Records of one byte choosing the key, a 16-bit big-endian length and the
// value's bytes; a record cut short takes what is left.
std::map<std::string, std::string> keyMap(const uint8_t* data, size_t size) {
  std::map<std::string, std::string> keys;
  size_t at = 0;
  while (at + 3 <= size) {
    const char* key = kKeys[data[at] % kKeyCount];
    size_t length = (size_t{data[at + 1]} << 8) | data[at + 2];
    at += 3;
    if (length > size - at) length = size - at;
    keys[key] = std::string(reinterpret_cast<const char*>(data + at), length);
    at += length;
  }
  return keys;
}

struct Look {
  double slope[3];
  double offset[3];
  double power[3];
  double saturation;
  double knee;
  double gamma;
  bool userLut;
  bool modified;

  explicit Look(LMR::LookModel& model) {
    model.getSlope(slope);
    model.getOffset(offset);
    model.getPower(power);
    model.getSaturation(saturation);
    model.getKnee(knee);
    model.getGamma(gamma);
    userLut = model.isUserLutEnabled();
    modified = model.isModified();
  }
  bool operator==(const Look& o) const {
    for (int i = 0; i < 3; ++i) {
      if (slope[i] != o.slope[i] || offset[i] != o.offset[i] || power[i] != o.power[i]) return false;
    }
    return saturation == o.saturation && knee == o.knee && gamma == o.gamma && userLut == o.userLut &&
           modified == o.modified;
  }
};

// An HDR target would ask for its built-in look instead of a reset.
void backToDefault(LMR::LookModel& model) {
  model.setTargetColorSpace("Rec. 709");
  model.resetVideoLook(false);
  model.setModified(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LMR::LookModel model;
  static const Look fresh = [] {
    backToDefault(model);
    return Look(model);
  }();
  try {
    model.takeQuicktimeLook(keyMap(data, size));
  } catch (const ErrorValue&) {
  }
  backToDefault(model);
  if (!(Look(model) == fresh)) std::abort();
  return 0;
}
