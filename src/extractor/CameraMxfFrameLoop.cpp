#include "extractor/CameraMxfFrameLoop.h"

#include <boost/thread/thread.hpp>

#include "clips/mxfmeta/KovaMxfUtil.h"
#include "extractor/MetaDataExtractor.h"

CameraMxfFrameLoop::CameraMxfFrameLoop(MetaDataExtractor& extractor, KovaMxfUtil& clip) : mExtractor(extractor) {
  mExtractor.resetCrcCounters();
  mDuration = clip.getDuration();
  mEnd = static_cast<int32_t>(mDuration);
  mExtractor.prepareRange(mFirst, mEnd, static_cast<int32_t>(mDuration));
}

void CameraMxfFrameLoop::run(const std::function<void(uint32_t frame)>& step) {
  for (uint32_t i = mFirst; i < static_cast<uint32_t>(mEnd); ++i) {
    boost::this_thread::interruption_point();
    mExtractor.progress(static_cast<long>(i));
    step(i);
  }
  if (mExtractor.getCrcCheck()) mExtractor.reportCrcCheck(mDuration);
  mExtractor.framesRead();
}
