/*
 * Matches the name before it looks for the helper folder, so an unknown name gets its own error
 * even when modulePath is empty.
 */
#include "app/look/HdrLookFiles.h"

#include "app/look/HelperFiles.h"
#include "base/ErrorValue.h"

namespace LMR {

std::string hdrLookFilePath(const std::string& modulePath, const std::string& targetColorSpace) {
  if (targetColorSpace == "Rec. 2100/HLG") return helperFilePath(modulePath) + "KOVA2100HLG1K200.kvl";
  if (targetColorSpace == "Rec. 2100/PQ") return helperFilePath(modulePath) + "KOVA2100PQ1K200.kvl";
  throw ErrorValue("Unknown Hdr Path");
}

}  // namespace LMR
