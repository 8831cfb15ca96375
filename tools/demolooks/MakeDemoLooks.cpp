// Writes the demo looks of the look library into a folder: a few graded
// looks in Rec. 709 (CDL and saturation only, no user 3D LUT), written by
// the look model's own writer so that the program reads them like any look
// file. The file names stay within the 32 bytes the camera reads.

#include <cstdio>
#include <string>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"

namespace {

struct DemoLook {
  const char* fileName;
  const char* note;
  LMR::LookModel::Rgb slope;
  LMR::LookModel::Rgb offset;
  LMR::LookModel::Rgb power;
  double saturation;
};

const DemoLook kLooks[] = {
    {"Warm.kvl", "Demo look: warm highlights", {1.08, 1.0, 0.88}, {0.01, 0.0, -0.01}, {1.0, 1.0, 1.0}, 1.1},
    {"Cool.kvl", "Demo look: cool and clean", {0.92, 1.0, 1.1}, {-0.01, 0.0, 0.01}, {1.0, 1.0, 1.0}, 0.95},
    {"Bleach Bypass.kvl", "Demo look: low saturation, hard contrast", {1.1, 1.1, 1.1}, {-0.03, -0.03, -0.03},
     {1.2, 1.2, 1.2}, 0.5},
    {"Day For Night.kvl", "Demo look: dark blue night", {0.65, 0.75, 1.0}, {-0.02, -0.02, 0.0}, {1.1, 1.1, 1.0},
     0.6},
};

void writeLook(const std::string& folder, const DemoLook& look) {
  LMR::LookModel model;
  model.setTargetColorSpace("Rec. 709");
  model.setSlope(look.slope);
  model.setOffset(look.offset);
  model.setPower(look.power);
  model.setSaturation(look.saturation);
  model.setLookInfo(look.note);
  model.saveLookFile(folder + "/" + look.fileName);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <demo look folder>\n", argv[0]);
    return 2;
  }
  try {
    for (const DemoLook& look : kLooks) writeLook(argv[1], look);
  } catch (const ErrorValue& error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.message.c_str());
    return 1;
  }
  return 0;
}
