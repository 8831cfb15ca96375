#include "LatticeBreak.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "colorcore/cicIds.h"

namespace LookFidelity {

namespace {

constexpr double kBrokenGain = 1.01;

struct Armed {
  FidelityBreak fault = FidelityBreak::kNone;
  bool reached = false;
};

Armed& armedBreak() {
  static Armed armed;
  return armed;
}

bool swaps(FidelityBreak fault) {
  return fault == FidelityBreak::kLookLatticeSwap || fault == FidelityBreak::kExportLatticeSwap;
}

// The break on n^3 RGB values: step apart the channels of one node, plane
// apart the nodes of one channel; gained gives a value 1 % up.
template <typename Value, typename Gain>
void breakValues(FidelityBreak fault, size_t count, Value* values, size_t step, size_t plane, Gain gained) {
  for (size_t i = 0; i < count; ++i) {
    Value* red = values + i * step;
    Value* blue = red + 2 * plane;
    if (swaps(fault)) {
      std::swap(*red, *blue);
      continue;
    }
    for (Value* value = red; value <= blue; value += plane) *value = gained(*value);
  }
}

}  // namespace

void LatticeBreak::arm(FidelityBreak fault) { armedBreak() = {fault, false}; }

bool LatticeBreak::reached() { return armedBreak().reached; }

bool LatticeBreak::armed() {
  const FidelityBreak fault = armedBreak().fault;
  return fault == FidelityBreak::kLookLatticeSwap || fault == FidelityBreak::kLookLatticeGain ||
         fault == FidelityBreak::kExportLatticeSwap || fault == FidelityBreak::kExportLatticeGain;
}

void LatticeBreak::breakTable(int node, int n, unsigned short* codes, int planar, int maxValue) {
  Armed& armed = armedBreak();
  if (node != CameraImageCore::NodeId::kLookLut) return;
  if (armed.fault != FidelityBreak::kLookLatticeSwap && armed.fault != FidelityBreak::kLookLatticeGain) return;
  const size_t count = static_cast<size_t>(n) * n * n;
  // A code held at the top stays there.
  const auto gained = [maxValue](unsigned short code) {
    return static_cast<unsigned short>(std::min(std::lround(code * kBrokenGain), static_cast<long>(maxValue)));
  };
  breakValues(armed.fault, count, codes, planar ? 1 : 3, planar ? count : 1, gained);
  armed.reached = true;
}

void LatticeBreak::breakExport(int n, double* lattice) {
  Armed& armed = armedBreak();
  if (armed.fault != FidelityBreak::kExportLatticeSwap && armed.fault != FidelityBreak::kExportLatticeGain) return;
  breakValues(armed.fault, static_cast<size_t>(n) * n * n, lattice, 3, 1,
              [](double value) { return value * kBrokenGain; });
  armed.reached = true;
}

}  // namespace LookFidelity

// The wrapped sampling calls, by their linker names: the colour core's
// CameraImageCore::get3DLut16 (node, n, codes, planar, full scale) and
// LMR::LookModel::exportLut3d (lattice, n, with the CDL, colour space), each
// a member function, whose object comes first.
extern "C" {

int __real__ZN15CameraImageCore15CameraImageCore10get3DLut16EiiPtii(void* core, int node, int n, uint16_t* codes,
                                                                    int planar, int maxValue);
void __real__ZN3LMR9LookModel11exportLut3dEPdibi(void* model, double* lattice, int n, bool includeCdl,
                                                 int colorSpaceIndex);

int __wrap__ZN15CameraImageCore15CameraImageCore10get3DLut16EiiPtii(void* core, int node, int n, uint16_t* codes,
                                                                    int planar, int maxValue) {
  const int code =
      __real__ZN15CameraImageCore15CameraImageCore10get3DLut16EiiPtii(core, node, n, codes, planar, maxValue);
  if (code == 0) LookFidelity::LatticeBreak::breakTable(node, n, codes, planar, maxValue);
  return code;
}

void __wrap__ZN3LMR9LookModel11exportLut3dEPdibi(void* model, double* lattice, int n, bool includeCdl,
                                                 int colorSpaceIndex) {
  __real__ZN3LMR9LookModel11exportLut3dEPdibi(model, lattice, n, includeCdl, colorSpaceIndex);
  LookFidelity::LatticeBreak::breakExport(n, lattice);
}

}  // extern "C"
