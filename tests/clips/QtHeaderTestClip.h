#pragma once
// A QuickTime clip as the camera-header builder and the key tables see it:
// static keys, flags, timecodes and one frame record, with an owner that
// keeps messages and the look's colour space.
#include <string>
#include <utility>
#include <vector>

#include "clips/qtmeta/QtHeaderSource.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"

namespace QtTests {

// Lower-case hexadecimal digits of the bytes.
std::string hex(const std::string& bytes);

class HeaderOwner : public MetaDataInterface {
 public:
  void setColorSpaceName(const std::string& name) override { colorSpaces.push_back(name); }
  void reportMessage(int level, const std::string& text) override { messages.emplace_back(level, text); }

  std::vector<std::string> colorSpaces;
  std::vector<std::pair<int, std::string>> messages;
};

class HeaderTestClip {
 public:
  HeaderTestClip();

  // The record: every byte 0xFF, then a size word (0 = no dynamic metadata).
  void setAtomSize(uint32_t size);
  void setWord(int offset, uint32_t value);
  void setFloat(int offset, float value);
  void setKorin() { source.korinOrVestaTiko = source.recentCameraModel = true; }

  KovaRawMeta::KovaFileHeaderV3 header() const;
  // The groups of frame frameNumber, as the metadata panel gets them.
  std::vector<MetaDataGroup> groups(uint32_t frameNumber = 1);
  // A group of the last groups() by name; fails the test when missing.
  const MetaDataGroup& group(const std::string& name) const;
  // The value of a row of that group, "<none>" when the row is missing.
  std::string value(const std::string& group, const std::string& entry) const;
  // The row's "QTKEY" attribute, "<none>" when it has none.
  std::string key(const std::string& group, const std::string& entry) const;
  // "name=value;" for every row of the group.
  std::string rows(const std::string& group) const;
  // The header python3's struct packing makes of the keys and the record
  // (tests/clips/qtgen/pack_camera_header.py).
  std::string packedByPython() const;

  QtHeaderSource::KeyMap keys;
  QtHeaderSource::LensKeys lensKeys;
  std::vector<std::string> timecodes;
  HeaderOwner owner;
  QtHeaderSource source;
  DynamicMetadataRecord record;
  std::vector<MetaDataGroup> built;
};

}  // namespace QtTests
