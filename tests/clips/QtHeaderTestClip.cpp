#include "QtHeaderTestClip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "clips/qtmeta/QtCameraHeader.h"
#include "metadata/HeaderConstants.h"

namespace QtTests {

HeaderTestClip::HeaderTestClip()
    : lensKeys(KovaRawMeta::lensEncoderKeyNames(KovaRawMeta::LensEncoderKeySet::Default)),
      source(keys, lensKeys, timecodes, &owner) {
  std::memset(record.bytes, 0xFF, sizeof record.bytes);
  setAtomSize(DynamicMetadataRecord::kSize);
}

void HeaderTestClip::setAtomSize(uint32_t size) { setWord(0, size); }

void HeaderTestClip::setWord(int offset, uint32_t value) { std::memcpy(record.bytes + offset, &value, 4); }

void HeaderTestClip::setFloat(int offset, float value) { std::memcpy(record.bytes + offset, &value, 4); }

KovaRawMeta::KovaFileHeaderV3 HeaderTestClip::header() const {
  KovaRawMeta::KovaFileHeaderV3 built;
  QtCameraHeader(source).buildCameraHeader(record, built);
  return built;
}

std::vector<MetaDataGroup> HeaderTestClip::groups(uint32_t frameNumber) {
  built.clear();
  QtCameraHeader(source).buildHeaderGroups(record, header(), frameNumber, built);
  return built;
}

const MetaDataGroup& HeaderTestClip::group(const std::string& name) const {
  for (const MetaDataGroup& g : built)
    if (g.name == name) return g;
  ADD_FAILURE() << "no group " << name;
  throw std::runtime_error("no group " + name);
}

std::string HeaderTestClip::value(const std::string& groupName, const std::string& entry) const {
  const MetaDataGroup& g = group(groupName);
  return g.indexOf(entry) < 0 ? "<none>" : g.getEntry(entry).value;
}

std::string HeaderTestClip::key(const std::string& groupName, const std::string& entry) const {
  const MetaDataGroup& g = group(groupName);
  if (g.indexOf(entry) < 0) return "<none>";
  const auto attributes = g.getEntry(entry).attributes;
  const auto found = attributes.find("QTKEY");
  return found == attributes.end() ? "<none>" : found->second;
}

std::string HeaderTestClip::rows(const std::string& groupName) const {
  std::string text;
  for (const MetaDataEntry& e : group(groupName).entries) text += e.name + "=" + e.value + ";";
  return text;
}

}  // namespace QtTests
