#pragma once
// The clip's look as one "KOVLUT3D" block, the form in which raw camera
// frames carry it after their picture data: tag, sizes, MD5 over bytes 36 to
// the end, file and colour-space names, design data, the 3D LUT and the
// video parameters. All numbers are little-endian.
#include <cstddef>
#include <cstdint>
#include <vector>

class MetaDataEntry;
struct kovamxf_file_t;

namespace KovaFileIO {

// Builds the block from the clip's maker metadata items: LUT item 2, or item
// 0 without it; an empty block when the clip has neither. With `items`, the
// 19 video look rows and the "Lut File Name" row are appended to it.
std::vector<uint8_t> buildLookBlock(kovamxf_file_t* file, std::vector<MetaDataEntry>* items);

// The block as the look import of single frames assembles it: the design
// data only when the LUT descriptor states a size for it, the descriptor's
// name field whole. The codes are those of the LUT lookup (item 2, then 0)
// and of the video parameter lookup, 0 when found; without a LUT the block
// is empty and the video parameters are not asked for.
struct ImportLookBlock {
  std::vector<uint8_t> block;
  int32_t lutCode = 0;
  int32_t videoCode = 0;
};
ImportLookBlock buildImportLookBlock(kovamxf_file_t* file);

// The room the look import of single frames has for a look block; a larger
// block is left out of the frame.
inline constexpr size_t kImportLookBlockLimit = 1048576;

}  // namespace KovaFileIO
