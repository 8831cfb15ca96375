#pragma once

#include <string>

namespace LMR {

// The built-in look of an HDR target colour space in the helper folder beside
// the program at modulePath: "KOVA2100HLG1K200.kvl" for "Rec. 2100/HLG" and
// "KOVA2100PQ1K200.kvl" for "Rec. 2100/PQ" (names compared exactly). Throws
// ErrorValue "Unknown Hdr Path" for any other name, and what helperFilePath
// throws.
std::string hdrLookFilePath(const std::string& modulePath, const std::string& targetColorSpace);

}  // namespace LMR
