#pragma once

#include <cstdint>
#include <vector>

class MetaDataEntry;

// An MXF clip's look as rows: the 84-byte video look parameter block (size
// 84, version 1, then 19 float values in machine byte order) and the 3D LUT
// file name of the container's look block.
namespace KovaRawMeta {

inline constexpr int kVideoLookBlockSize = 84;

// 19 rows, black gamma first; all "--" for a block of another size or version.
void videoLookParametersToEntries(const uint8_t* block, std::vector<MetaDataEntry>& entries, bool hex);
// "Lut File Name" from the name field at bytes 36 to 99 of the look block.
void lutFileNameToEntries(const uint8_t* lookBlock, std::vector<MetaDataEntry>& entries, bool hex);
// The 3D LUT descriptor gives no row.
void emptyStub(const uint8_t* descriptor, std::vector<MetaDataEntry>& entries, bool hex);

}  // namespace KovaRawMeta
