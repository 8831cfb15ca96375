#pragma once

#include <cstdint>

// The record a DPX snapshot carries in its "KOVA.KORINMETADATA" chunk, 232
// bytes as stored. Each text fills its field up to 32 characters and is
// zero-padded; a full field has no terminator.
struct KorinMetadataRecord {
  uint32_t version;
  char creator[100];
  char lookName[32];
  char exposureIndex[32];
  char whiteBalance[32];
  // "REC-709", "NACRE" or "LOOK".
  char colorGamma[32];
};

static_assert(sizeof(KorinMetadataRecord) == 232);
