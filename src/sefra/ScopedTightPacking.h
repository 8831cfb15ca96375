#pragma once

#include <cstdint>

namespace sefra {

// Tight client rows (alignment 1, no row length) and no pack buffer bound
// while texture rows are read into memory; the caller's packing state and
// pack buffer come back at the end of the scope.
class scoped_tight_packing {
 public:
  scoped_tight_packing();
  scoped_tight_packing(const scoped_tight_packing&) = delete;
  scoped_tight_packing& operator=(const scoped_tight_packing&) = delete;
  ~scoped_tight_packing();

 private:
  int32_t mPackBuffer = 0;
};

}  // namespace sefra
