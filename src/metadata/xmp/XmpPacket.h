#pragma once

#include "metadata/xmp/KmcErrorValue.h"

namespace Kmc {

class KovaMetadataContainer;

// Container to XMP packet text (no packet wrapper). On success *packet gets
// a malloc'ed copy the caller frees; on failure it is not touched. Toolkit
// failures throw XMP_Error.
ErrorValue writeXmpPacket(char** packet, const KovaMetadataContainer& container, int mapperVersion,
                          int bitsPerSample);
// Lays every mapped property of the packet over the container; on any
// failure the container stays exactly as it was.
ErrorValue readXmpPacket(const char* packet, KovaMetadataContainer& container);

}  // namespace Kmc
