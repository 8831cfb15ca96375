/*
 * Frees a new[] block through its owner's pointer; repeated calls delete null.
 */
#include "luts/DeleteByteArray.h"

void deleteByteArray(unsigned char** block) {
  if (block == nullptr) return;
  delete[] *block;
  *block = nullptr;
}
