#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ErrorValue.h"
#include "luts/VestaLookFile.h"

// Parses the input as a camera look file. A look that parses must also write
// out as a file that parses again to the same tone-map shape: saving a look
// that was read must never give a file the reader refuses.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  VestaLookFile look;
  if (look.parse(text).isError) return 0;
  const std::string written = look.toXml();
  VestaLookFile again;
  if (again.parse(written).isError) __builtin_trap();
  int rows = 0, cols = 0, rowsAgain = 0, colsAgain = 0;
  const bool table = look.getToneMapLut(rows, cols) != nullptr && rows > 0 && cols > 0;
  const bool tableAgain = again.getToneMapLut(rowsAgain, colsAgain) != nullptr && rowsAgain > 0 && colsAgain > 0;
  if (table != tableAgain || (table && (rows != rowsAgain || cols != colsAgain))) __builtin_trap();
  return 0;
}
