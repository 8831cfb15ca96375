/*
 * Builds camera headers and metadata groups from keys, flags and a frame record held in memory, so
 * tests need no movie. The setters patch the record's bytes; groups() runs QtCameraHeader over
 * source and record and keeps the result in built, which group(), value(), key() and rows() then
 * read, so groups() has to run before them. packedByPython() takes a separate path, handing the
 * same input to a script whose bytes can be compared with header().
 */
#include "QtHeaderTestClip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

#include "clips/qtmeta/QtCameraHeader.h"
#include "metadata/HeaderConstants.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace QtTests {

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  // The unsigned type matters: a byte such as 0xC3 must give the indexes 12 and 3, where a signed
  // char could give a negative one.
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

namespace {

// Nothing is escaped, so the text must hold no quotes, backslashes or control characters. Key
// values meet this by going through hex() first; key names are passed as they are.
std::string jsonText(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// source works on the clip's own keys, lens keys, timecodes and owner, which are declared before
// it and so exist when it is built. Tests can therefore fill keys after construction and see them
// in the next groups(). With all other bytes 0xFF, a field no test has set reads as unset.
HeaderTestClip::HeaderTestClip()
    : lensKeys(KovaRawMeta::lensEncoderKeyNames(KovaRawMeta::LensEncoderKeySet::Default)),
      source(keys, lensKeys, timecodes, &owner) {
  std::memset(record.bytes, 0xFF, sizeof record.bytes);
  setAtomSize(DynamicMetadataRecord::kSize);
}

void HeaderTestClip::setAtomSize(uint32_t size) { setWord(0, size); }

// Copies in the byte order of the host: on a little-endian machine 0x04030201 puts 1 at offset and
// 4 at offset + 3. The offset counts bytes and must leave room for four within the record.
void HeaderTestClip::setWord(int offset, uint32_t value) { std::memcpy(record.bytes + offset, &value, 4); }

void HeaderTestClip::setFloat(int offset, float value) { std::memcpy(record.bytes + offset, &value, 4); }

KovaRawMeta::KovaFileHeaderV3 HeaderTestClip::header() const {
  KovaRawMeta::KovaFileHeaderV3 built;
  QtCameraHeader(source).buildCameraHeader(record, built);
  return built;
}

// Clearing built first keeps rows of an earlier call out. The caller gets a copy, which outlives
// the next call, while references from group() do not.
std::vector<MetaDataGroup> HeaderTestClip::groups(uint32_t frameNumber) {
  built.clear();
  QtCameraHeader(source).buildHeaderGroups(record, header(), frameNumber, built);
  return built;
}

const MetaDataGroup& HeaderTestClip::group(const std::string& name) const {
  for (const MetaDataGroup& g : built)
    if (g.name == name) return g;
  ADD_FAILURE() << "no group " << name;
  // A reference has to be returned and there is no group to refer to, so the throw ends the test
  // after the failure is recorded.
  throw std::runtime_error("no group " + name);
}

std::string HeaderTestClip::value(const std::string& groupName, const std::string& entry) const {
  const MetaDataGroup& g = group(groupName);
  return g.indexOf(entry) < 0 ? "<none>" : g.getEntry(entry).value;
}

std::string HeaderTestClip::key(const std::string& groupName, const std::string& entry) const {
  const MetaDataGroup& g = group(groupName);
  if (g.indexOf(entry) < 0) return "<none>";
  // The attributes are copied to a local so that the iterator from find() stays valid whatever
  // getEntry() returns.
  const auto attributes = g.getEntry(entry).attributes;
  const auto found = attributes.find("QTKEY");
  return found == attributes.end() ? "<none>" : found->second;
}

std::string HeaderTestClip::rows(const std::string& groupName) const {
  std::string text;
  for (const MetaDataEntry& e : group(groupName).entries) text += e.name + "=" + e.value + ";";
  return text;
}

std::string HeaderTestClip::packedByPython() const {
  const HeaderTestClip& clip = *this;
  std::ostringstream json;
  json << "{\"keys\": {";
  const char* separator = "";
  // Values can hold binary data and zero bytes, so they travel as hexadecimal text. The separator
  // starts empty and becomes a comma after the first item, since JSON allows no trailing comma.
  for (const auto& [key, value] : clip.keys) {
    json << separator << jsonText(key) << ": " << jsonText(hex(value));
    separator = ", ";
  }
  json << "}, \"record\": "
       << jsonText(hex(std::string(reinterpret_cast<const char*>(clip.record.bytes), sizeof clip.record.bytes)))
       << ", \"korin\": " << (clip.source.korinOrVestaTiko ? "true" : "false")
       << ", \"dynamic\": " << (clip.source.useDynamicMetadata ? "true" : "false")
       << ", \"drop\": " << (clip.source.dropFrame ? "true" : "false")
       << ", \"version\": " << clip.source.dynamicMetadataVersion << ", \"lensKeys\": [";
  separator = "";
  for (const std::string& key : clip.lensKeys) {
    json << separator << jsonText(key);
    separator = ", ";
  }
  json << "]}";
  TestSupport::TemporaryFolder folder;
  TestSupport::writeFile(folder.file("clip.json"), json.str());
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/pack_camera_header.py",
                                     folder.file("clip.json"), folder.file("header.bin")}),
            0);
  return TestSupport::readFile(folder.file("header.bin"));
}

}  // namespace QtTests
