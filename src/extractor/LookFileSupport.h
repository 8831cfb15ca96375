#pragma once

namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

// Whether the header's camera records KLF2 looks.
bool hasLookFileSupport(const KovaRawMeta::KovaFileHeaderV3& header);
