#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class MetaDataInterface;

// What the camera-header builder and the key tables read of a QuickTime
// clip's reader: its static keys, flags and camera tests, its timecode texts
// and what the parser found of the movie's structure. The referenced members
// must outlive every use.
struct QtHeaderSource {
  using KeyMap = std::map<std::string, std::string>;
  using LensKeys = std::array<std::string, 12>;

  QtHeaderSource(const KeyMap& keyMap, const LensKeys& lensKeys, const std::vector<std::string>& timecodes,
                 MetaDataInterface* owner)
      : keyMap(keyMap), lensKeys(lensKeys), timecodes(timecodes), owner(owner) {}

  const KeyMap& keyMap;
  // Full key names of the twelve lens-encoder limits, in slot order.
  const LensKeys& lensKeys;
  // Absolute timecode text of every frame, the first frame at index 0.
  const std::vector<std::string>& timecodes;
  // Receives messages and the look's target colour space; may be null.
  MetaDataInterface* owner;

  bool verbose = false;
  bool useDynamicMetadata = false;
  bool extendedMetadata = false;
  bool dropFrame = false;
  bool korinOrVestaTiko = false;
  bool recentCameraModel = false;
  // 1, 2 or 3; 0 when unknown.
  int dynamicMetadataVersion = 0;

  // The video track's width and height, its "fiel" bytes and its compressor
  // name, when the parser found them.
  std::optional<std::pair<uint32_t, uint32_t>> imageDimensions;
  std::optional<std::array<unsigned char, 2>> fieldInfo;
  std::optional<std::string> compressorName;
  // Reports a frame word's number and recording flags (a verbose dump);
  // none when not given.
  std::function<void(uint32_t)> dumpFrameWord;

  // The key's value, or null when the map lacks it (exact name).
  const std::string* find(const std::string& key) const {
    const auto found = keyMap.find(key);
    return found == keyMap.end() ? nullptr : &found->second;
  }
};
