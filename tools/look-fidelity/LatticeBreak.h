#pragma once

#include "FidelityBreak.h"

namespace LookFidelity {

// The faults inside the product's lattices. The program is linked with the
// colour core's sampling of a 3D function into 16-bit codes and the look
// model's sampling of the look for the LUT export wrapped (the linker's
// --wrap): an armed break changes what they hand back, so that every
// consumer gets the broken lattice, as it would from a fault in the
// sampling itself: the viewer's table, the CPU preview's, the exports'
// source table and the camera clip's look for the look's table; the LUT
// writers for the export's lattice.
class LatticeBreak {
 public:
  // Arms the break when it is one of the lattice faults; the others leave
  // the lattices alone.
  static void arm(FidelityBreak fault);
  // Whether the armed break has changed a lattice so far: a break that no
  // sampling reached proves nothing.
  static bool reached();
  static bool armed();

  // What the wrappers apply: to the look's table (node, 16-bit codes,
  // planes or interleaved) and to the export's lattice (RGB doubles).
  static void breakTable(int node, int n, unsigned short* codes, int planar, int maxValue);
  static void breakExport(int n, double* lattice);
};

}  // namespace LookFidelity
