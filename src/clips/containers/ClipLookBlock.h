#pragma once
// The clip's look as one "KOVLUT3D" block, the form in which raw camera
// frames carry it after their picture data: tag, sizes, MD5 over bytes 36 to
// the end, file and colour-space names, design data, the 3D LUT and the
// video parameters. All numbers are little-endian.
#include <cstdint>
#include <vector>

class MetaDataEntry;
struct kovamxf_file_t;

namespace KovaFileIO {

// Builds the block from the clip's maker metadata items: LUT item 2, or item
// 0 without it; an empty block when the clip has neither. With `items`, the
// 19 video look rows and the "Lut File Name" row are appended to it.
std::vector<uint8_t> buildLookBlock(kovamxf_file_t* file, std::vector<MetaDataEntry>* items);

}  // namespace KovaFileIO
