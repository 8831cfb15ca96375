#pragma once

// Lists the colour lattice instances for explicit instantiation; each source
// that defines CLUT members instantiates the ones it defines.
#include "luts/RgbTriple.h"

#define CLUT_FOR_EACH_RGB(X) \
  X(RgbTriple<unsigned short>) \
  X(RgbTriple<int>)            \
  X(RgbTriple<double>)
