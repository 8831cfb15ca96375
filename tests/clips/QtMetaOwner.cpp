/*
 * Keeps whatever a reader reports in plain vectors for tests to inspect, and answers range
 * requests from two preset fields.
 */
#include "QtMetaOwner.h"

namespace QtTests {

void QtMetaOwner::fillGroups(std::vector<MetaDataGroup>&, const std::string& outputSet) {
  outputSets.push_back(outputSet);
}

void QtMetaOwner::prepareRange(uint32_t& first, int32_t& end, int32_t frameCount) {
  first = rangeFirst;
  // With the default -1 a clip of 5 frames gets end 5; a rangeEnd of 9 is returned as it is,
  // without clamping.
  end = rangeEnd < 0 ? frameCount : rangeEnd;
}

void QtMetaOwner::reportMessage(int level, const std::string& text) { messages.emplace_back(level, text); }

void QtMetaOwner::reportProgress(int32_t frameIndex) { progress.push_back(frameIndex); }

int QtMetaOwner::count(const std::string& part, int level) const {
  int n = 0;
  for (const auto& [at, text] : messages)
    if ((level == 0 || at == level) && text.find(part) != std::string::npos) ++n;
  return n;
}

std::string QtMetaOwner::all() const {
  std::string text;
  for (const auto& [level, line] : messages) text += std::to_string(level) + " " + line;
  return text;
}

}  // namespace QtTests
