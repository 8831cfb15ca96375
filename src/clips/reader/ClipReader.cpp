#include "clips/reader/ClipReader.h"

#include "base/ErrorValue.h"

namespace Clips {

void ClipReader::checkIndex(int index) const {
  if (index < 0 || index >= mInfo.frameCount)
    throw ErrorValue("Frame %d of %s does not exist (the clip has %d)", index, mPath.c_str(), mInfo.frameCount);
}

}  // namespace Clips
