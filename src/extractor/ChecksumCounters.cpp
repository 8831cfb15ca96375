/*
 * Turns two frame counters into a closing report: a level 2 summary once either counter is
 * nonzero, and a level 4 line when there are mismatches; resetting both silences the next report.
 */
#include "extractor/ChecksumCounters.h"

#include <string>

#include "metadata/MetaDataInterface.h"

void ChecksumCounters::reportCrcCheck(uint64_t total) {
  if (verifiedCount == 0 && mismatchCount == 0) return;
  reporter.reportMessage(2, "Finished (CRC Check): Verified " + std::to_string(verifiedCount) + "/" +
                                std::to_string(total) + ". Mismatch: " + std::to_string(mismatchCount) + "\n");
  if (mismatchCount != 0)
    reporter.reportMessage(4, " Checksum Error in: " + std::to_string(mismatchCount) + " frames\n");
}

int ChecksumCounters::resetCrcCounters() {
  verifiedCount = 0;
  mismatchCount = 0;
  return 0;
}
