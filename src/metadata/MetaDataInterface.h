#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MetaDataGroup;

// What clip readers see of the object that owns them: group refinement,
// frame ranges, the look export's colour space, messages, progress and the
// export options. The base does nothing (its range is the whole clip).
class MetaDataInterface {
 public:
  virtual ~MetaDataInterface();
  virtual void fillGroups(std::vector<MetaDataGroup>& groups, const std::string& outputSet);
  virtual void prepareRange(uint32_t& first, int32_t& end, int32_t frameCount);
  virtual void setColorSpaceName(const std::string& name);
  virtual void reportMessage(int level, const std::string& text);
  virtual void reportProgress(int32_t frameIndex);
  // Whether values are also shown as hexadecimal text (off by default).
  virtual bool getHexOutput() const;
  // The sound channels to export, bit i for channel i (-1: all).
  virtual int getAudioChannelMask() const;
};
