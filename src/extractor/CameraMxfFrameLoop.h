#pragma once

#include <cstdint>
#include <functional>

#include "extractor/ExtractorParts.h"

class KovaMxfUtil;

// The walk over a camera MXF clip's frames that the batch and the recorded
// look share: the checksum counters reset and the owner's range over the
// clip's duration at the start; per frame the thread's interruption point,
// the progress signal and the caller's step; at the end the checksum report
// (when one is asked for) and framesRead.
class CameraMxfFrameLoop {
 public:
  CameraMxfFrameLoop(const ExtractorParts& parts, KovaMxfUtil& clip);

  uint32_t first() const { return mFirst; }
  int32_t end() const { return mEnd; }

  void run(const std::function<void(uint32_t frame)>& step);

 private:
  ExtractorParts mParts;
  uint64_t mDuration = 0;
  uint32_t mFirst = 0;
  int32_t mEnd = 0;
};
