#pragma once
// An owner for QuicktimeUtil in tests: keeps every message, progress report,
// refined output set and range request, and answers ranges with a settable
// part of the clip.
#include <string>
#include <utility>
#include <vector>

#include "metadata/MetaDataInterface.h"

namespace QtTests {

class QtMetaOwner : public MetaDataInterface {
 public:
  void fillGroups(std::vector<MetaDataGroup>& groups, const std::string& outputSet) override;
  void prepareRange(uint32_t& first, int32_t& end, int32_t frameCount) override;
  void reportMessage(int level, const std::string& text) override;
  void reportProgress(int32_t frameIndex) override;

  // How many messages contain part (at that level, or at any when 0).
  int count(const std::string& part, int level = 0) const;
  bool saw(const std::string& part, int level = 0) const { return count(part, level) > 0; }
  std::string all() const;

  std::vector<std::pair<int, std::string>> messages;
  std::vector<int32_t> progress;
  std::vector<std::string> outputSets;
  // The range answered: [first, end) of the clip; a negative end means the
  // whole clip.
  uint32_t rangeFirst = 0;
  int32_t rangeEnd = -1;
};

}  // namespace QtTests
