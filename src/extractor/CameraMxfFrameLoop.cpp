/*
 * Resets the checksum counters and settles the frame range on construction, so that run can walk
 * the frames from mFirst up to, but not including, mEnd.
 */
#include "extractor/CameraMxfFrameLoop.h"

#include <boost/thread/thread.hpp>

#include "clips/mxfmeta/KovaMxfUtil.h"
#include "extractor/ChecksumCounters.h"
#include "extractor/ExtractorSettings.h"
#include "extractor/ExtractorSignals.h"
#include "metadata/MetaDataInterface.h"

CameraMxfFrameLoop::CameraMxfFrameLoop(const ExtractorParts& parts, KovaMxfUtil& clip) : mParts(parts) {
  mParts.checksums.resetCrcCounters();
  mDuration = clip.getDuration();
  mEnd = static_cast<int32_t>(mDuration);
  mParts.owner.prepareRange(mFirst, mEnd, static_cast<int32_t>(mDuration));
}

void CameraMxfFrameLoop::run(const std::function<void(uint32_t frame)>& step) {
  for (uint32_t i = mFirst; i < static_cast<uint32_t>(mEnd); ++i) {
    // An interruption, like an exception from the step, leaves the loop here, and neither the
    // checksum report nor framesRead follows.
    boost::this_thread::interruption_point();
    mParts.signals.progress(static_cast<long>(i));
    step(i);
  }
  if (mParts.settings.crcCheck) mParts.checksums.reportCrcCheck(mDuration);
  mParts.signals.framesRead();
}
