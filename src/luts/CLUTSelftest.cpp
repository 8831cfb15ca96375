// Self-test of the lattice addressing: values written through the element
// block must be read back through the row table.

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/StringFunctions.h"
#include "luts/CLUT.h"

namespace {

// Flushes at once, so the last step reached stays visible if the next lattice access crashes.
void report(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

// Works on a local int32_t lattice whatever T is, and leaves the object it is called on untouched.
template <typename T>
ErrorValue CLUT<T>::selftest(int n) {
  report(formatString("CLUT selftest of size %d^3\n", n));
  CLUT<int32_t> lattice;
  lattice.resize(n);
  // Expected values are never negative, so an element the write loop missed cannot pass for a
  // correct one.
  lattice.fill(-1);
  report("CLUT selftest writing test data with direct access\n");
  // The first index goes into the low byte again, so that a swapped index shows.
  auto expected = [](int i, int j) { return i * 65536 + j * 256 + i; };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // Spells out the block layout the row table has to match: for n = 8, the point 1, 2, 3 is
      // element 83 and holds 0x10201.
      for (int k = 0; k < n; ++k) lattice.m_data[(i * n + j) * n + k] = expected(i, j);
    }
  }
  report("CLUT selftest reading test data with indexed access\n");
  int errors = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) {
        const int32_t value = lattice.m_rows[i * n + j][k];
        if (value != expected(i, j)) {
          report(formatString("CLUT selftest failed: %d %d %d : read 0x%x expected 0x%x\n", i, j, k,
                              static_cast<unsigned>(value), static_cast<unsigned>(expected(i, j))));
          // Counting goes on after a mismatch, so the output shows the whole pattern of wrong
          // indices.
          ++errors;
        }
      }
    }
  }
  if (errors == 0) {
    report("CLUT selftest passed\n");
    return ErrorValue();
  }
  report(formatString("CLUT selftest failed with %d errors\n", errors));
  return ErrorValue("3D lut selftest failed with %d errors\n", errors);
}

template <typename T>
ErrorValue CLUT<T>::runSelftests() {
  // Covers one power of two and three sizes of the form 2^e + 1. The first failing size ends the
  // run.
  for (int n : {8, 17, 33, 65}) {
    ErrorValue result = selftest(n);
    if (result.isError) return result.append("selftest failed for %dx%dx%d 3D-lut", n, n, n);
  }
  return ErrorValue();
}

// The test does not depend on T, so a single instantiation is enough.
template ErrorValue CLUT<int32_t>::selftest(int);
template ErrorValue CLUT<int32_t>::runSelftests();
