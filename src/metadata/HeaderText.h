#pragma once

#include <string>

namespace KovaRawMeta {

struct KovaFileHeaderV3;

// Every section of the header as titled row blocks, root block last.
std::string headerToText(const KovaFileHeaderV3& header, bool hex);

}  // namespace KovaRawMeta
