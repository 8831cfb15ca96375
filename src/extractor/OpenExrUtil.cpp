/*
 * Turns the attributes of an OpenEXR header into titled groups of name and value entries, driven
 * by the rows of OpenExrAttributeMap. extractMetaData starts from a catalogue of empty rows,
 * checks the sizes the header claims, opens the file and passes each attribute through typeOf to
 * visitAttribute. There rowText makes the text of each matching row, while Collected gathers what
 * several attributes share and fills the frame-line section. finishCatalogue must follow the last
 * attribute, since it writes out what was collected. The caller's groups are changed only after
 * all of this has succeeded.
 */
#include "extractor/OpenExrUtil.h"

#include <OpenEXR/ImfAttribute.h>
#include <OpenEXR/ImfBoxAttribute.h>
#include <OpenEXR/ImfFloatAttribute.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfIntAttribute.h>
#include <OpenEXR/ImfRationalAttribute.h>
#include <OpenEXR/ImfStringAttribute.h>
#include <OpenEXR/ImfThreading.h>
#include <OpenEXR/ImfTimeCodeAttribute.h>
#include <OpenEXR/ImfVecAttribute.h>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>

#include "base/ByteOrder.h"
#include "extractor/OpenExrAttributeMap.h"
#include "extractor/OpenExrHeaderCheck.h"
#include "metadata/CameraDeviceInformation.h"
#include "metadata/ClipInformation.h"
#include "metadata/DisplayText.h"
#include "metadata/FramelineInformation.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/ImageContentInformation.h"
#include "metadata/LensDataInformation.h"
#include "metadata/MetaDataEntry.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"
#include "metadata/VfxInformation.h"

using namespace OpenExrAttributeMap;

namespace {

// All bits set stands for a value that was not given; Collected fills its frame-line bytes with
// the same pattern.
constexpr uint32_t kUnset = 0xFFFFFFFFu;

// One attribute's value, typed by the first of the seven known types it is.
struct AttributeValue {
  Type type = Type::None;
  // Borrowed from the open file's header, so it is good only as long as the Imf::InputFile lives.
  const Imf::Attribute* attribute = nullptr;
};

// An attribute of another type, such as a channel list, stays Type::None, and visitAttribute
// passes over it.
AttributeValue typeOf(const Imf::Attribute& attribute) {
  AttributeValue value{Type::None, &attribute};
  if (dynamic_cast<const Imf::TimeCodeAttribute*>(&attribute)) value.type = Type::TimeCode;
  else if (dynamic_cast<const Imf::StringAttribute*>(&attribute)) value.type = Type::String;
  else if (dynamic_cast<const Imf::RationalAttribute*>(&attribute)) value.type = Type::Rational;
  else if (dynamic_cast<const Imf::V3fAttribute*>(&attribute)) value.type = Type::V3f;
  else if (dynamic_cast<const Imf::Box2iAttribute*>(&attribute)) value.type = Type::Box2i;
  else if (dynamic_cast<const Imf::FloatAttribute*>(&attribute)) value.type = Type::Float;
  else if (dynamic_cast<const Imf::IntAttribute*>(&attribute)) value.type = Type::Int;
  return value;
}

// The cast is unchecked, so T must be the type typeOf found. The reference points into the header;
// nothing is copied here.
template <typename T>
const auto& valueOf(const AttributeValue& value) {
  return static_cast<const Imf::TypedAttribute<T>*>(value.attribute)->value();
}

std::string streamText(double number) {
  std::ostringstream out;
  // Default stream formatting keeps six significant digits and drops trailing zeros: the rational
  // 24000/1001 gives "23.976".
  out << number;
  return out.str();
}

// Thousandths of a stop; a value that does not fit 32 bits (NaN included)
// reads as unset rather than as an arbitrary number.
uint32_t irisThousandths(float stop) {
  const float scaled = stop * 1000.0f;
  // As a float the upper bound rounds to 2^32, so the strict comparison still admits only what
  // fits. Comparisons with NaN are false, which is why the range test is negated. A stop of 2.5
  // gives 2500, and one of -0.0005 truncates to 0.
  if (!(scaled > -1.0f && scaled < 4294967295.0f)) return kUnset;
  return static_cast<uint32_t>(std::trunc(scaled));
}

std::string timeCodeText(const Imf::TimeCode& code) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", code.hours(), code.minutes(), code.seconds(), code.frame());
  return text;
}

// The last four characters; a shorter text stays whole.
std::string cameraIdText(const std::string& text) {
  // "AB1234" gives "1234".
  return text.size() > 4 ? text.substr(text.size() - 4) : text;
}

// A run of blanks separates once, so "D  T" gives two parts, but a leading or trailing blank adds
// an empty part.
std::vector<std::string> captureDateParts(const std::string& text) {
  std::vector<std::string> parts;
  boost::algorithm::split(parts, text, boost::algorithm::is_any_of(" "), boost::algorithm::token_compress_on);
  return parts;
}

// "WB Factor G" and the like: R, G and B are x, y and z.
int v3fComponent(const char* entry) {
  // The entry name must not be empty, or the index would wrap. Any ending other than R or G
  // selects z.
  const char last = entry[std::strlen(entry) - 1];
  return last == 'R' ? 0 : last == 'G' ? 1 : 2;
}

// The row's value text, or false when the row takes nothing from this value.
bool rowText(const Row& row, const AttributeValue& value, std::string& text) {
  using K = Kind;
  // Each case reads the value as the type its kind expects. visitAttribute has matched only the
  // row's declared type, so a table row that pairs a kind with an unsuitable type would make
  // valueOf cast to the wrong class.
  switch (row.kind) {
    case K::Text: text = KovaRawMeta::displayText(valueOf<std::string>(value)); return true;
    case K::LagType: text = OpenExrUtil::lagTypeToText(valueOf<std::string>(value)); return true;
    case K::CameraId: text = KovaRawMeta::displayText(cameraIdText(valueOf<std::string>(value))); return true;
    case K::CaptureDate: {
      const std::vector<std::string> parts = captureDateParts(valueOf<std::string>(value));
      // Any other number of parts leaves both capture-date rows as they were, and the test keeps
      // the index from the row's argument, 0 or 1, inside the vector.
      if (parts.size() != 2) return false;
      text = KovaRawMeta::displayText(parts[row.argument[0] - '0']);
      return true;
    }
    case K::Decimal: text = std::to_string(valueOf<int>(value)); return true;
    // The attribute is a signed int holding an unsigned word: -1 becomes 0xFFFFFFFF, the unset
    // pattern.
    case K::U32: text = KovaRawMeta::uint32ToText(static_cast<uint32_t>(valueOf<int>(value))); return true;
    case K::CircleTake: text = KovaRawMeta::circleTakeToText(static_cast<uint32_t>(valueOf<int>(value))); return true;
    case K::ColorSpace:
      text = KovaRawMeta::targetColorSpaceToText(static_cast<uint32_t>(valueOf<int>(value)));
      return true;
    case K::Orientation:
      text = KovaRawMeta::imageOrientationToText(static_cast<uint32_t>(valueOf<int>(value)));
      return true;
    case K::MasterSlave: text = KovaRawMeta::masterSlaveToText(static_cast<uint32_t>(valueOf<int>(value))); return true;
    case K::EyeInfo: text = KovaRawMeta::eyeInfoToText(static_cast<uint32_t>(valueOf<int>(value))); return true;
    case K::FilterFlag: text = KovaRawMeta::filterFlagToText(static_cast<uint32_t>(valueOf<int>(value))); return true;
    // The attribute's presence decides; its value is not read.
    case K::Variframe: text = "Valid Image"; return true;
    // Only the low byte counts: 0x0101 gives "ON", 0x0100 gives "OFF".
    case K::PixelMasking: text = (valueOf<int>(value) & 0xFF) == 1 ? "ON" : "OFF"; return true;
    case K::NoiseApplied: text = valueOf<int>(value) == 1 ? "KOVA" : "OFF"; return true;
    case K::Stream:
      text = value.type == Type::Rational ? streamText(double(valueOf<Imf::Rational>(value)))
                                          : streamText(valueOf<float>(value));
      return true;
    case K::Format:
      text = KovaRawMeta::floatToTextFormat(
          value.type == Type::V3f ? valueOf<Imath::V3f>(value)[v3fComponent(row.entry)] : valueOf<float>(value),
          row.argument);
      return true;
    case K::FloatText: text = KovaRawMeta::floatToText(valueOf<float>(value)); return true;
    case K::IrisText: text = KovaRawMeta::irisToText(irisThousandths(valueOf<float>(value))); return true;
    case K::IrisU32: text = KovaRawMeta::uint32ToText(irisThousandths(valueOf<float>(value))); return true;
    // Scaled before formatting: 0.02 is formatted as 20 with the unit ms.
    case K::ExposureTime: text = KovaRawMeta::floatToTextFormat(valueOf<float>(value) * 1000.0f, "%.3f ms"); return true;
    case K::ExposurePhase: text = KovaRawMeta::floatToTextFormat(valueOf<float>(value) * 100.0f, "%3.3f"); return true;
    case K::ImageWidth:
    case K::ImageHeight: {
      const Imath::Box2i& box = valueOf<Imath::Box2i>(value);
      // Both box edges are inclusive, so x from 0 to 1919 is 1920 wide. Widening to 64 bits comes
      // first because the difference of two 32-bit edges can overflow.
      const int64_t size = row.kind == K::ImageWidth ? int64_t(box.max.x) - box.min.x + 1
                                                     : int64_t(box.max.y) - box.min.y + 1;
      text = std::to_string(size);
      return true;
    }
    case K::TimeCodeText: text = timeCodeText(valueOf<Imf::TimeCode>(value)); return true;
    case K::DropFrame: text = valueOf<Imf::TimeCode>(value).dropFrame() ? "yes" : "no"; return true;
    // Takes nothing from a single attribute, so visitAttribute leaves the row alone.
    case K::Combined: return false;
  }
  return false;
}

// The group index is not checked, so the catalogue must be one that emptyCatalogue built.
void putEntry(std::vector<MetaDataGroup>& catalogue, int group, const std::string& name, const std::string& value,
              const std::string& key) {
  catalogue[group].replaceEntry(name, MetaDataEntry(name, value, "", "", {{"QTKEY", key}}));
}

// Gives each mapped entry its place before the file is opened, so an attribute the file lacks
// leaves an empty row instead of none, and the order follows the table, not the header.
std::vector<MetaDataGroup> emptyCatalogue() {
  std::vector<MetaDataGroup> catalogue;
  for (const char* title : groupTitles()) catalogue.emplace_back(title);
  for (const Row& row : rows()) {
    MetaDataGroup& group = catalogue[row.group];
    // Several rows may share an entry name, for instance for alternative attributes; the first of
    // them places it.
    if (group.indexOf(row.entry) < 0) group.entries.emplace_back(row.entry, "", "", "", MetaDataEntry::Attributes{});
  }
  return catalogue;
}

// The values that several attributes combine into one row, and the
// frame-line section the frame-line attributes fill.
struct Collected {
  std::string lens;
  std::string recorderMake, recorderModel, recorderFirmware;
  // Unset until an attribute gives them, like the header's words.
  uint16_t product = 0xFFFF;
  uint16_t subProduct = 0xFFFF;
  KovaRawMeta::FramelineInformation frameline;

  // Bytes that no attribute fills stay 0xFF and so reach the frame-line formatter as unset.
  Collected() { std::memset(frameline.bytes, 0xFF, sizeof frameline.bytes); }

  void collect(const std::string& name, const AttributeValue& value);
  void storeFrameline(const FramelineField& field, const AttributeValue& value);
};

// Writes one value at the field's offset in the section. The caller must already have matched the
// width to the value's type, as both valueOf calls rely on it.
void Collected::storeFrameline(const FramelineField& field, const AttributeValue& value) {
  uint8_t* target = frameline.bytes + field.offset;
  if (field.width == 32) {
    const std::string& text = valueOf<std::string>(value);
    // Clears the 0xFF fill first: a text of 5 bytes is followed by 27 zeros. A longer text is cut
    // at 32 bytes, and one of 32 or more has no closing zero.
    std::memset(target, 0, 32);
    std::memcpy(target, text.data(), std::min<size_t>(text.size(), 32));
    return;
  }
  const uint32_t word = static_cast<uint32_t>(valueOf<int>(value));
  // Stores as many low bytes as the field is wide, so a 2-byte field drops the upper half of the
  // word.
  Kova::storeLittleBytes(target, word, static_cast<unsigned>(field.width));
}

void Collected::collect(const std::string& name, const AttributeValue& value) {
  if (value.type == Type::String) {
    const std::string text = KovaRawMeta::displayText(valueOf<std::string>(value));
    // The make goes in front and the model at the end, so the result is "Make Model" whichever
    // attribute arrives first.
    if (name == "lensMake") lens = text + " " + lens;
    else if (name == "lensModel") lens += text;
    else if (name == "recorderMake") recorderMake = text;
    else if (name == "recorderModel") recorderModel = text;
    else if (name == "recorderFirmwareVersion") recorderFirmware = text;
  } else if (value.type == Type::Int) {
    if (name == "com.kova.camera.Product") product = static_cast<uint16_t>(valueOf<int>(value));
    else if (name == "com.kova.camera.SubProduct") subProduct = static_cast<uint16_t>(valueOf<int>(value));
  }
  if (value.type != Type::String && value.type != Type::Int) return;
  for (const FramelineField& field : framelineFields()) {
    // Width 32 marks a text field and must meet a string, any other width an int; a mismatch is
    // ignored. The loop does not stop at a match, so one attribute may fill several fields.
    if (field.attribute == name && (field.width == 32) == (value.type == Type::String)) storeFrameline(field, value);
  }
}

void visitAttribute(std::vector<MetaDataGroup>& catalogue, Collected& collected, const std::string& name,
                    const AttributeValue& value) {
  if (value.type == Type::None) return;
  collected.collect(name, value);
  // Type and name must both match, so an attribute stored under a known name with an unexpected
  // type fills no row. The search goes on after a match, because one box gives both width and
  // height and one vector gives three components.
  for (const Row& row : rows()) {
    if (row.type != value.type || name != row.attribute) continue;
    std::string text;
    if (rowText(row, value, text)) putEntry(catalogue, row.group, row.entry, text, row.key ? row.key : row.attribute);
  }
}

void finishCatalogue(std::vector<MetaDataGroup>& catalogue, const Collected& collected, bool hex,
                     bool framelineOutput) {
  putEntry(catalogue, Lens, "Lens Model", collected.lens, "lensModel[Make]");
  putEntry(catalogue, CameraDevice, "Recorder Type",
           collected.recorderMake + " " + collected.recorderModel + " " + collected.recorderFirmware,
           "recorderMake[Model,FirmwareVersion]");
  putEntry(catalogue, CameraDevice, "Camera Product", collected.product == 0xFFFF ? "--" : KovaRawMeta::cameraProductToText(collected.product),
           "com.kova.camera.Product");
  // The sub-product's text depends on the product too, so neither could be settled while the
  // attributes were still coming in.
  putEntry(catalogue, CameraDevice, "Camera SubProduct",
           collected.subProduct == 0xFFFF ? "--"
                                          : KovaRawMeta::cameraTypeToText(collected.subProduct, collected.product, nullptr),
           "com.kova.camera.SubProduct");
  MetaDataGroup& frameLines = catalogue[Frameline];
  // Runs even when no frame-line attribute was found; the section then holds nothing but 0xFF.
  KovaRawMeta::framelineInformationToEntries(collected.frameline, frameLines.entries, hex);
  if (!framelineOutput) return;
  for (const FramelineField& field : framelineFields()) {
    // The key is added to a copy of the entry, which then has to be put back.
    MetaDataEntry entry = frameLines.getEntry(field.entry);
    entry.attributes.emplace("QTKEY", field.attribute);
    frameLines.replaceEntry(field.entry, entry);
  }
}

std::string versionText(const std::string& path, const Imf::InputFile& file) {
  char text[64];
  const int version = file.version();
  // The low byte is the format version and the rest are flags: 0x202 prints as "version: 2, flags
  // 0x200".
  std::snprintf(text, sizeof text, " version: %d, flags 0x%x\n", version & 0xFF, unsigned(version) & ~0xFFu);
  return "Exr: " + path + (file.isComplete() ? "" : " (incomplete)") + text;
}

}  // namespace

OpenExrUtil::OpenExrUtil(const std::string& filePath, MetaDataInterface* owner, bool framelineOutput)
    : filePath(filePath), owner(owner), framelineOutput(framelineOutput) {}

OpenExrUtil::~OpenExrUtil() = default;

bool OpenExrUtil::extractMetaData(std::vector<MetaDataGroup>& groups) {
  const bool hex = owner->getHexOutput();
  std::vector<MetaDataGroup> catalogue = emptyCatalogue();
  try {
    // Has to come before the Imf::InputFile constructor, which already reads the attribute values
    // and allocates room for them.
    checkOpenExrHeaderSizes(filePath);
    Imf::InputFile file(filePath.c_str(), Imf::globalThreadCount());
    if (hex) owner->reportMessage(1, versionText(filePath, file));
    Collected collected;
    const Imf::Header& header = file.header();
    for (auto attribute = header.begin(); attribute != header.end(); ++attribute) {
      const std::string name = attribute.name();
      if (hex) owner->reportMessage(1, " Key: " + name + "\n");
      visitAttribute(catalogue, collected, name, typeOf(attribute.attribute()));
    }
    finishCatalogue(catalogue, collected, hex, framelineOutput);
  } catch (const std::exception& error) {
    // Covers the size check, the library and the text conversion alike. The catalogue is local, so
    // a failure halfway through leaves no partial groups with the caller.
    owner->reportMessage(4, "Failed to read OpenEXR header of " + filePath + ": " + error.what() + "\n");
    return false;
  }
  MetaDataGroup timeCode("Time Code");
  // A copy, so the entry also stays in the camera device group.
  timeCode.entries.push_back(catalogue[CameraDevice].getEntry("Master TC"));
  groups.insert(groups.end(), catalogue.begin(), catalogue.end());
  groups.insert(groups.begin(), timeCode);
  return true;
}

std::string OpenExrUtil::lagTypeToText(const std::string& text) {
  // The match is exact: "none" gives "--".
  if (text == "NONE") return "0";
  if (text == "CONSTANT") return "1";
  return "--";
}
