#pragma once

#include <cstdint>

class MetaDataInterface;

// The checksum counters of a clip or sequence: nothing in the extractor
// verifies checksums, so the report stays silent unless a reader counts.
class ChecksumCounters {
 public:
  explicit ChecksumCounters(MetaDataInterface& reporter) : reporter(reporter) {}
  ChecksumCounters(const ChecksumCounters&) = delete;
  ChecksumCounters& operator=(const ChecksumCounters&) = delete;

  // Reports the frames verified of total, and the mismatches, when any
  // frame was counted.
  void reportCrcCheck(uint64_t total);
  int resetCrcCounters();

 private:
  MetaDataInterface& reporter;
  uint32_t mismatchCount = 0;
  uint32_t verifiedCount = 0;
};
