// Writes the built-in looks of the two HDR target colour spaces into a
// helper folder: KOVA2100PQ1K200.kvl (Rec. 2100/PQ) and KOVA2100HLG1K200.kvl
// (Rec. 2100/HLG). Both are the neutral look (default CDL and video
// parameters, no user 3D LUT) in their target colour space, written by the
// look model's own writer so that the program reads them like any look file.

#include <cstdio>
#include <string>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"

namespace {

struct HdrLook {
  const char* fileName;
  const char* targetColorSpace;
};

constexpr HdrLook kLooks[] = {
    {"KOVA2100PQ1K200.kvl", "Rec. 2100/PQ"},
    {"KOVA2100HLG1K200.kvl", "Rec. 2100/HLG"},
};

void writeLook(const std::string& folder, const HdrLook& look) {
  LMR::LookModel model;
  model.setTargetColorSpace(look.targetColorSpace);
  model.setLookInfo(std::string("Built-in look for ") + look.targetColorSpace);
  model.saveLookFile(folder + "/" + look.fileName);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <helper folder>\n", argv[0]);
    return 2;
  }
  try {
    for (const HdrLook& look : kLooks) writeLook(argv[1], look);
  } catch (const ErrorValue& error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.message.c_str());
    return 1;
  }
  return 0;
}
