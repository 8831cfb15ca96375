/*
 * Finds a clip's static XML by searching the file for its key bytes, turns the XML into a
 * name-to-value map, and lets one of those keys choose the metadata version and the lens-limit key
 * names. The text findStaticMetadata returns is meant for readStaticKeys; until that has run, the
 * version stays 2 with the default names. Map, version and names are members that
 * buildCameraHeader later passes on for each frame. The frame estimate stands apart from this and
 * needs only the open file.
 */
#include "clips/mxfmeta/MxfUtil.h"

#include <tinyxml.h>

#include <boost/algorithm/string/trim.hpp>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "base/XmlNesting.h"
#include "clips/mxfmeta/BytePattern.h"
#include "metadata/MetaDataInterface.h"

namespace {

constexpr const char* kVersionKey = "com.kova.camera.DynamicMetadataVersion";
constexpr size_t kStaticWindow = 128;
constexpr size_t kLengthFieldSize = 4;
constexpr size_t kEstimateChunk = 64;

// The static XML after its key at `offset`; empty when the file ends first.
std::string readStaticXml(std::FILE* file, int64_t offset, std::string& messages) {
  unsigned char length[kLengthFieldSize];
  if (fseeko(file, offset + int64_t(MxfPatterns::staticXmlKey.size()), SEEK_SET) != 0 ||
      std::fread(length, 1, sizeof length, file) != sizeof length)
    return {};
  // Only the last three length bytes count, most significant first: 00 12 34 gives 0x1234, or 4660
  // bytes. The text can thus not exceed 16 MB.
  const size_t size = size_t(length[1]) << 16 | size_t(length[2]) << 8 | length[3];
  messages += "Content size: " + std::to_string(size) + "\n";
  // The whole text is read; a NUL terminator, when the camera wrote one,
  // ends it.
  std::string text(size, '\0');
  // A text cut short by the end of the file is dropped whole, so no partial XML reaches the
  // parser.
  if (std::fread(text.data(), 1, size, file) != size) return {};
  text.resize(text.find('\0') == std::string::npos ? size : text.find('\0'));
  return text;
}

}  // namespace

MxfUtil::MxfUtil(const std::string& clipPath, MetaDataInterface* extractor)
    : file(std::fopen(clipPath.c_str(), "rbe")),
      path(clipPath),
      owner(extractor),
      lensKeys(KovaRawMeta::lensEncoderKeyNames(KovaRawMeta::LensEncoderKeySet::Default)) {}

MxfUtil::~MxfUtil() = default;

std::string MxfUtil::findStaticMetadata() {
  std::string messages;
  std::string text;
  if (file) {
    const int64_t offset = MxfPatterns::findInFile(file.get(), 0, MxfPatterns::staticXmlKey, kStaticWindow);
    // Offset 0 counts as no hit, as a negative one does.
    if (offset <= 0) {
      messages += "No static metadata found (XML).\n";
    } else {
      messages += "Static metadata (XML) at offset: " + std::to_string(offset) + "\n";
      text = readStaticXml(file.get(), offset, messages);
    }
  }
  if (owner) owner->reportMessage(1, messages);
  return text;
}

// On a failed parse the map, version and lens names stay as they were, and the count returned is
// that of the keys already held.
uint32_t MxfUtil::readStaticKeys(const std::string& xml) {
  // A clip is outside input: its text reaches the recursive parser only when shallow.
  const bool shallow = XmlNesting::isShallow(XmlNesting::tinyXmlDepth(xml));
  TiXmlDocument document;
  if (shallow) document.Parse(xml.c_str());
  const TiXmlElement* root = document.RootElement();
  if (!shallow || document.Error() || !root) {
    if (owner) owner->reportMessage(4, "Could not parse the XML static meta data content.\n");
    return uint32_t(keys.size());
  }
  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* value = child->Attribute("value");
    if (!value) continue;
    // emplace keeps the first value of a repeated name, also one left by an earlier call.
    keys.emplace(boost::algorithm::trim_copy(std::string(child->Value())),
                 boost::algorithm::trim_copy(std::string(value)));
  }
  std::string messages = "Number of static keys: " + std::to_string(keys.size()) + "\n";
  applyVersionRule(messages);
  if (owner) owner->reportMessage(1, messages);
  return uint32_t(keys.size());
}

// The value's leading number decides: "5" gives version 5, "0" or "-3" gives 2, and a missing key
// gives 1. Only version 1 uses the "SUP" names.
void MxfUtil::applyVersionRule(std::string& messages) {
  const auto found = keys.find(kVersionKey);
  if (found == keys.end()) {
    messages += "No metadata version key. Using version 1 \n";
    setLensKeyNames("SUP");
    version = 1;
    return;
  }
  std::istringstream stream(found->second);
  int32_t value = 0;
  // Text without a leading number keeps the current version but still selects the "SUP62" names.
  if (!(stream >> value)) {
    messages += "Metadata version type mismatch " + found->second + ". Using version " + std::to_string(version) + "\n";
    setLensKeyNames("SUP62");
    return;
  }
  if (value == 1) {
    messages += "Metadata version 1\n";
    setLensKeyNames("SUP");
    version = 1;
  } else if (value <= 0) {
    messages += "Metadata version " + std::to_string(value) + " unknown.  Using version 2\n";
    setLensKeyNames("SUP62");
    version = 2;
  } else {
    messages += "Metadata version " + std::to_string(value) + "\n";
    setLensKeyNames("SUP62");
    version = value;
  }
}

// Any other set name leaves the current names in place.
void MxfUtil::setLensKeyNames(const std::string& set) {
  if (set == "SUP") lensKeys = KovaRawMeta::lensEncoderKeyNames(KovaRawMeta::LensEncoderKeySet::Older);
  if (set == "SUP62") lensKeys = KovaRawMeta::lensEncoderKeyNames(KovaRawMeta::LensEncoderKeySet::Default);
}

// Divides the bytes from the first frame-set key onward by the distance between the first two, so
// it presumes frames of similar size. With a size of 1000000 and positions 6400 and 16000 it gives
// 993600 / 9600 = 103.
uint32_t MxfUtil::estimateFrameCount() {
  if (!file || fseeko(file.get(), 0, SEEK_END) != 0) return 0;
  const int64_t size = ftello(file.get());
  std::rewind(file.get());
  std::vector<char> chunk(kEstimateChunk);
  int64_t positions[2] = {0, 0};
  int hits = 0;
  // Positions are the ends of the 64-byte chunks holding a key. Two hits therefore lie at least 64
  // apart, and the division below cannot be by zero.
  for (int64_t at = 0; hits < 2 && std::fread(chunk.data(), 1, chunk.size(), file.get()) == chunk.size();) {
    at += int64_t(chunk.size());
    if (std::string_view(chunk.data(), chunk.size()).find(MxfPatterns::frameSetKey) != std::string_view::npos)
      positions[hits++] = at;
  }
  if (hits < 2) return 0;
  return uint32_t((size - positions[0]) / (positions[1] - positions[0]));
}
