/*
 * Reads DPX files: it parses the headers into the image object, fills the metadata map, and
 * decodes the pixels into planes or straight into the caller's rows. The three readFile variants
 * share readFileSteps, which runs readHeader first, since the choice of decoder, the pixel size
 * check and the buffer size rest on the parsed fields. Loader options must therefore be set before
 * reading. Header parsing moves m_readPosition forward block by block, and the user data is read
 * from where the headers ended. Exceptions thrown on the way are turned into ErrorValue results.
 */
#include "fileio/ImgReadOpDpx.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <cstring>

#include "base/ByteOrder.h"
#include "base/Environment.h"
#include "base/ErrorValue.h"
#include "base/StringFunctions.h"
#include "fileio/SingleReadFileAccessor.h"
#include "metadata/ImageMetaData.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDatumMap.h"
#include "tobel/StandardMemAllocator.h"

namespace Kova::Trelo {

namespace {

// A 32-bit field with all bits set counts as undefined; the end-of-line padding and the user data
// size are then taken as 0.
constexpr uint32_t kAllBits = 0xFFFFFFFFu;
// Lower bound for a corrected data offset, so pixels are never looked for inside the generic
// header.
constexpr int kGenericHeaderSize = 1664;
// A chunk head has its size word at byte 0 and a 32-character name at byte 8, which ends at byte
// 40; the payload follows.
constexpr int kChunkHeadSize = 40;

// A fixed-width text field up to its first NUL.
std::string text(const uint8_t* p, size_t width) {
  // The search stops at the field's width, as a field filled to its last byte has no NUL; it is
  // then returned whole.
  const void* nul = std::memchr(p, '\0', width);
  return std::string(reinterpret_cast<const char*>(p),
                     nul == nullptr ? width : static_cast<size_t>(static_cast<const uint8_t*>(nul) - p));
}

// Identifiers are compared as texts of at most 32 characters.
bool isName(const uint8_t* p, const char* name) { return text(p, 32) == name; }

bool isRawHeaderName(const uint8_t* p) { return isName(p, "KOVAMETADATAV3") || isName(p, "KOVA.RAWMETADATAV3"); }

// The caller must have checked that kSize bytes are there. They are copied, so the map's entry
// does not depend on the buffer they came from.
void storeRawHeader(MetaDatumMap& meta, const uint8_t* bytes) {
  auto header = boost::make_shared<KovaRawMeta::KovaFileHeaderV3>();
  std::memcpy(header->bytes, bytes, KovaRawMeta::KovaFileHeaderV3::kSize);
  meta.set("KovaFileHeaderV3", header);
}

// Gives 0 for a descriptor not listed, such as 5 or 150, which readHeaderSteps turns into an
// error.
int channelsOf(uint8_t descriptor) {
  switch (descriptor) {
    case 0: case 1: case 2: case 3: case 4: case 6: return 1;
    case 50: case 100: case 102: case 151: return 3;
    case 51: case 52: case 101: case 103: case 152: return 4;
    default: return 0;
  }
}

const char* nameOf(int code, std::initializer_list<std::pair<int, const char*>> names) {
  for (const auto& [value, name] : names)
    if (value == code) return name;
  return "Unknown";
}

}  // namespace

// The environment variable, when set, replaces the default LUT file name; resetOptions leaves that
// name alone.
ImgReadOpDpx::ImgReadOpDpx(const std::string& path) : KlImgReadOp<DpxImg>(path), ErrorObject(0, "ReadOpDpx") {
  std::string lutFile;
  if (environmentValue("KL_DPX_LUT_FILE", lutFile)) m_lutFileName = lutFile;
}

// Runs while the base part with its accessor is still alive. A virtual call from a destructor does
// not reach an override in a further derived class.
ImgReadOpDpx::~ImgReadOpDpx() { close(); }

// Back to the first element, no overlay (-1) and the channel count given by the file's descriptor
// (loadColorChannels 0).
void ImgReadOpDpx::resetOptions() {
  m_reswapImageData = false;
  m_M2 = 0;
  loadColorChannels = 0;
  m_element = 0;
  m_overlayElement = -1;
}

ErrorValue ImgReadOpDpx::setLoaderOptions(const char* options) {
  const std::string given = options == nullptr ? std::string() : std::string(options);
  printDebug("ImgReadOpDpx::setLoaderOptions : '%s'", given.c_str());
  std::string filtered;
  // A text the filter refuses returns before the reset, so the options set earlier stay in force.
  if (filterLoaderOptions(filtered, given) != 0) {
    reportError("invalid DPX loader options %s", given.c_str());
    return ErrorValue("invalid DPX loader options %s", given.c_str());
  }
  printDebug("ImgReadOpDpx::setLoaderOptions : filtered -> '%s'", filtered.c_str());
  // Each accepted text starts from the defaults; options do not add up over several calls.
  resetOptions();
  if (filtered.empty() || filtered == "default") return ErrorValue();
  // Tokens apply from left to right and a later one wins: "element:1,overlay:1" ends with element
  // 0 and overlay 1, while "overlay:1,element:1" keeps element 1 with the overlay.
  for (const std::string& token : splitString(",", filtered)) {
    if (token.empty()) continue;
    if (token == "element:0") {
      m_element = 0;
    } else if (token == "element:1") {
      m_element = 1;
    } else if (token == "overlay:1") {
      m_element = 0;
      m_overlayElement = 1;
    } else if (token == "alpha" || token == "AAA" || token == "aaa") {
      loadColorChannels = 2;
      m_M2 = 0;
    } else if (token == "RGB" || token == "rgb") {
      loadColorChannels = 1;
      m_M2 = 0;
    } else if (token == "Mask2") {
      printDebug("ImgReadOpDpx::setLoaderOptions : M2 on");
      loadColorChannels = 1;
      m_M2 = 1;
    } else if (token == "Mask2Overlay") {
      printDebug("ImgReadOpDpx::setLoaderOptionssetLoaderOptions : M2 overlay");
      loadColorChannels = 1;
      m_M2 = 2;
    } else if (token == "reswapImageData") {
      m_reswapImageData = true;
    } else {
      reportError("invalid DPX loader option '%s'", filtered.c_str());
      // Tokens before the unknown one have already taken effect, so everything goes back to the
      // defaults rather than staying half set.
      resetOptions();
      return ErrorValue("invalid DPX loader option '%s'", filtered.c_str());
    }
  }
  return ErrorValue();
}

ErrorValue ImgReadOpDpx::readFile(MetaDatumMap& meta, bool headerOnly) {
  // A null destination makes readFileSteps stop after the header; otherwise the pixels go into the
  // reader's own image, with plane count 0 meaning the image's own channel count.
  return readFileSteps(meta, headerOnly ? nullptr : m_image.get(), 0);
}

ErrorValue ImgReadOpDpx::readFileInto(MetaDatumMap& meta, Tobel::img<unsigned short>& dest, int planes) {
  return readFileSteps(meta, &dest, planes);
}

ErrorValue ImgReadOpDpx::readFileIntoRows(MetaDatumMap& meta, const RgbRows& rgbRows, Tobel::img<unsigned short>& dest,
                                          int planes, bool& inRows, int rowPlanes) {
  return readFileSteps(meta, &dest, planes, &rgbRows, &inRows, rowPlanes);
}

// A caller that passes rgbRows must pass inRows too, since it is written once the callback has
// given rows. It is cleared first, so it stays false on an early error or when the pixels go to
// dest instead.
ErrorValue ImgReadOpDpx::readFileSteps(MetaDatumMap& meta, Image* dest, int planes, const RgbRows* rgbRows,
                                       bool* inRows, int rowPlanes) {
  ErrorValue result;
  if (inRows) *inRows = false;
  try {
    result = readHeader(meta);
    if (!result.isError && dest != nullptr) {
      result = selectLut();
      const Decoder decoder = chooseDecoder();
      if (!result.isError) result = checkPixelData(decoder);
      uint16_t* rows = nullptr;
      // The callback is asked only for three planes and a decoder that can write rows, and only
      // after the pixel check has passed. If it returns null, decoding falls through to the planar
      // image.
      if (!result.isError && planes == 3 && rgbRows && *rgbRows && decodesIntoRows(decoder))
        rows = (*rgbRows)(m_image->m_width, m_image->m_height);
      if (rows) {
        // The option inverts the file's own byte order: a swapped file with reswapImageData gives
        // false, an unswapped one gives true.
        m_pixelSwap = m_image->m_swapped != m_reswapImageData;
        result = read10BitRgbRows(rows, rowPlanes);
        if (result.isError) reportError(result.message);
        *inRows = !result.isError;
      } else if (!result.isError) {
        // This can only be settled here, as the channel count comes from the header just read.
        if (planes == 0) planes = m_image->m_channels;
        printDebug("Will read image file in image memory %d x %d x %d", planes, m_image->m_height,
                   m_image->m_width);
        Kova::Memory::StandardMemAllocator allocator;
        result = dest->tryAdjust(planes, m_image->m_height, m_image->m_width, Tobel::Alignment(64, 16, 0, 8, 1),
                                 allocator);
        if (!result.isError) result = readImageToImage(meta, *dest);
      }
    }
  } catch (const ErrorValue& error) {
    reportError(error.message);
    result = error;
  } catch (...) {
    result = ErrorValue("ImgReadOpDpx::readHeader unknown excpetion caught. Maybe you are trying to read an Dozo "
                        "Dpx image with a normal DPX reader");
  }
  result.append("Failed to read DPX file %s.", m_fileName.c_str());
  return result;
}

// Wraps readHeaderSteps so that it can be called alone or from readFileSteps: exceptions become an
// error result, and a failure is reported here.
ErrorValue ImgReadOpDpx::readHeader(MetaDatumMap& meta) {
  ErrorValue result;
  try {
    result = readHeaderSteps(meta);
  } catch (const ErrorValue& error) {
    result = error;
  } catch (...) {
    result = ErrorValue("ImgReadOpDpx::readHeader unknown excpetion caught. Maybe you are trying to read an Dozo "
                        "Dpx image with a normal DPX reader");
  }
  if (result.isError) reportError(result.message);
  return result;
}

ErrorValue ImgReadOpDpx::readHeaderSteps(MetaDatumMap& meta) {
  // Mirrors the file's first 2048 bytes, so an index into it equals the offset in the file. It is
  // filled in blocks of 768, 640 and, if present, 640 bytes.
  uint8_t header[2048] = {};
  DpxImg& image = *m_image;
  ErrorValue result = m_accessor->read(header, m_readPosition, 768);
  if (result.isError) return result.append("Error reading header.");
  m_readPosition += 768;

  // The magic number's byte order tells how every multi-byte field after it is stored, so it must
  // be settled before any of them is loaded.
  if (std::memcmp(header, "SDPX", 4) == 0) {
    image.m_swapped = true;
  } else if (std::memcmp(header, "XPDS", 4) == 0) {
    image.m_swapped = false;
  } else {
    return ErrorValue("Not a DPX file: unknown magic number 0x%02x%02x%02x%02x.", header[0], header[1], header[2],
                      header[3]);
  }
  const bool swap = image.m_swapped;
  std::memcpy(image.m_version, header + 8, 8);
  // The 8-byte version field may be filled to the end, so the terminator is added for printing as
  // a C string.
  image.m_version[8] = '\0';

  result = m_accessor->read(header + 768, m_readPosition, 640);
  if (result.isError) return ErrorValue("Error reading second part of the header.");
  m_readPosition += 640;

  image.m_elementCount = loadSwapped16(header + 770, swap);
  // The count comes from the file and may exceed the eight element slots of the header, hence the
  // separate limit of 7.
  if (m_element > 7 || m_element >= image.m_elementCount)
    return ErrorValue("error loading image element %d since image contains only %d image elements", m_element,
                      image.m_elementCount);
  readElements(header);

  image.m_width = static_cast<int32_t>(loadSwapped32(header + 772, swap));
  image.m_height = static_cast<int32_t>(loadSwapped32(header + 776, swap));
  image.m_orientation = static_cast<uint8_t>(loadSwapped16(header + 768, swap) & 0xFF);
  image.m_fileSize = loadSwapped32(header + 16, swap);
  const DpxImageElement& element = image.m_elements[m_element];
  m_dataOffset = element.dataOffset;
  image.m_packingStored = element.packing;
  image.m_encoding = element.encoding;
  image.m_eolPaddingStored = element.eolPadding;
  image.m_dataSign = element.dataSign;
  image.m_refLowData = element.refLowData;
  image.m_refLowQuantity = element.refLowQuantity;
  image.m_refHighData = element.refHighData;
  image.m_refHighQuantity = element.refHighQuantity;
  image.m_bitSize = element.bitSize;
  image.m_descriptor = element.descriptor;
  image.m_transfer = element.transfer;
  image.m_colorimetric = element.colorimetric;

  image.m_channels = channelsOf(image.m_descriptor);
  if (image.m_channels == 0) return ErrorValue("unsupported DPX image description %d", image.m_descriptor);
  // A matte's decoder writes three planes.
  if (loadColorChannels == 1 || loadColorChannels == 2 || image.m_bitSize == 1) image.m_channels = 3;

  // The working padding and packing are kept apart from the stored values, which getImageInfo
  // shows as the file has them.
  image.m_eolPadding = image.m_eolPaddingStored == kAllBits ? 0 : image.m_eolPaddingStored;
  image.m_packing = image.m_packingStored;
  if (image.m_packing > 2) {
    printWarning("invalid packing %d - trying to treat as 1", image.m_packing);
    image.m_packing = 1;
  }
  // Luma is shown grey: its decoder writes three planes.
  const Decoder decoder = chooseDecoder();
  if (decoder == Decoder::Luma8 || decoder == Decoder::Luma10 || decoder == Decoder::Luma16) image.m_channels = 3;
  // Needs the working packing set above, and must come before the test below, as moving the offset
  // can decide whether the industry header is read.
  correctDataOffset();

  image.m_timeCode = image.m_userBits = 0;
  image.m_frameRate = 0.0f;
  // The industry header fills bytes 1408 to 2047. With pixels starting earlier, say at 2000, that
  // block would overlap them, so it is skipped and time code, user bits and frame rate stay 0.
  if (m_dataOffset >= 2048) {
    result = m_accessor->read(header + 1408, m_readPosition, 640);
    if (result.isError) return ErrorValue("Error reading indutry specific header.");
    m_readPosition += 640;
    image.m_timeCode = loadSwapped32(header + 1920, swap);
    image.m_userBits = loadSwapped32(header + 1924, swap);
    image.m_frameRate = loadSwappedFloat(header + 1940, swap);
    image.m_filmMfgId = text(header + 1664, 2);
    image.m_filmType = text(header + 1666, 2);
    image.m_perfOffset = text(header + 1668, 2);
    image.m_prefix = text(header + 1670, 6);
    image.m_count = text(header + 1676, 4);
  }
  image.m_headerFileName = text(header + 36, 100);
  image.m_creationTime = text(header + 136, 24);
  image.m_creator = text(header + 160, 100);
  image.m_project = text(header + 260, 100);

  // Copies the time code and text fields parsed above, so it has to follow them.
  result = fillImageMetaData(meta);
  if (result.isError) return result;
  return readUserData(meta);
}

// Needs m_swapped and the first 1408 header bytes. All eight slots are read whatever the element
// count says; the last one ends at byte 1356.
void ImgReadOpDpx::readElements(const uint8_t* header) {
  const bool swap = m_image->m_swapped;
  for (int e = 0; e < 8; ++e) {
    // Slots are 72 bytes apart from byte 780: element 1 starts at 852, and its data offset lies at
    // 880.
    const uint8_t* p = header + 780 + 72 * e;
    DpxImageElement& element = m_image->m_elements[e];
    element.dataSign = loadSwapped32(p, swap);
    element.refLowData = loadSwapped32(p + 4, swap);
    element.refLowQuantity = loadSwappedFloat(p + 8, swap);
    element.refHighData = loadSwapped32(p + 12, swap);
    element.refHighQuantity = loadSwappedFloat(p + 16, swap);
    element.descriptor = p[20];
    element.transfer = p[21];
    element.colorimetric = p[22];
    element.bitSize = p[23];
    element.packing = loadSwapped16(p + 24, swap);
    element.encoding = loadSwapped16(p + 26, swap);
    element.dataOffset = loadSwapped32(p + 28, swap);
    element.eolPadding = loadSwapped32(p + 32, swap);
    element.eoiPadding = loadSwapped32(p + 36, swap);
    // Copied as raw bytes without a terminator being added, so the text may fill all 32.
    std::memcpy(element.description, p + 40, 32);
  }
}

// When the data at its stored offset would run past the end of the file and
// the total-size field says where the file ends, the data is moved back to
// end there. Files whose size field is merely wrong (ImageMagick writes one
// too small) keep their offset, as their data lies where it says. The bytes
// are those the decoder will read (the generic estimate for formats without
// one), counted in 64 bits; a correction that would reach into the generic
// header is not made.
void ImgReadOpDpx::correctDataOffset() {
  const DpxImg& image = *m_image;
  uint64_t expected = pixelBytes(chooseDecoder());
  if (expected == 0) {
    // Width and height are signed, so they pass through uint32_t first; widening a negative value
    // directly would extend its sign.
    expected = static_cast<uint64_t>(static_cast<uint32_t>(image.m_width)) * static_cast<uint32_t>(image.m_height);
    if (image.m_descriptor == 50) expected *= 3;
    if (image.m_descriptor == 51) expected *= 4;
    // Filled packing stores three samples in a four-byte word: 1920 x 1080 RGB has 6220800 samples
    // and takes 8294400 bytes.
    if (image.m_packing == 1) expected = expected * 4 / 3;
  }
  const uint64_t offset = m_dataOffset;
  const uint64_t realSize = static_cast<uint64_t>(m_accessor->getFileSize());
  // With 8000 bytes expected, offset 8192 and both sizes 10000, the data would end at 16192, so
  // the offset becomes 10000 - 8000 = 2000, which is allowed as it is not below 1664.
  if (offset + expected > realSize && offset + expected > image.m_fileSize && expected <= image.m_fileSize &&
      image.m_fileSize - expected >= static_cast<uint64_t>(kGenericHeaderSize))
    m_dataOffset = static_cast<uint32_t>(image.m_fileSize - expected);
}

ErrorValue ImgReadOpDpx::fillImageMetaData(MetaDatumMap& meta) {
  // A record already in the map is kept and filled in; one is created only when the entry is
  // absent.
  if (meta.count("ImageMetaData") == 0) meta.set("ImageMetaData", boost::make_shared<ImageMetaData>());
  boost::shared_ptr<ImageMetaData> record;
  try {
    // An entry under this name may hold another type; the cast then throws, and that becomes an
    // error result.
    record = meta.find("ImageMetaData").valueAs<boost::shared_ptr<ImageMetaData>>();
  } catch (const boost::bad_any_cast& error) {
    return ErrorValue("%s", error.what());
  }
  if (!record) return ErrorValue("The metadata entry 'ImageMetaData' holds no record.");
  const DpxImg& image = *m_image;
  int rateType = 0;
  TimecodeValue::rateTypeFromFrameRate(image.m_frameRate, rateType);
  const uint32_t code = image.m_timeCode;
  // Each byte holds two decimal digits, one per four bits: 0x10203015 gives 10, 20, 30 and 15.
  auto field = [code](int shift) {
    return static_cast<int>((code >> (shift + 4)) & 0xF) * 10 + static_cast<int>((code >> shift) & 0xF);
  };
  TimecodeValue timecode(field(24), field(16), field(8), field(0), rateType);
  // Without a known rate type the time code is marked invalid, but its digits and the raw BCD
  // value are still stored.
  if (rateType == 0) timecode.setValid(false);
  record->setTimecode(timecode);
  record->setTimecodeBcd(image.m_timeCode);
  record->setFrameRate(image.m_frameRate);
  record->setUserBits(image.m_userBits);
  record->setCreatorName(image.m_creator);
  record->setProjectName(image.m_project);
  record->setFileName(image.m_headerFileName);
  return ErrorValue();
}

// The user data follows the headers. Its size must lie in the file, and
// every chunk (head and payload) inside the area; a chunk's big-endian size
// word counts its 40-byte head, and the walk steps by it. A size word that
// reaches past the end of an otherwise whole file only costs the camera
// header: the pixels are still shown. A file cut before its image data stays
// an error.
ErrorValue ImgReadOpDpx::readUserData(MetaDatumMap& meta) {
  uint8_t sizeField[4];
  // The size field is taken from the accessor's memory, as the buffer of readHeaderSteps is not
  // passed on.
  std::memcpy(sizeField, m_accessor->getData() + 32, 4);
  uint32_t size = loadSwapped32(sizeField, m_image->m_swapped);
  if (size == kAllBits) size = 0;
  // The area opens with a 32-character name, so anything shorter holds nothing to read.
  if (size < 32) return ErrorValue();
  const int64_t fileSize = m_accessor->getFileSize();
  // Checked before the buffer is allocated, so a wrong size word cannot ask for more memory than
  // the file has bytes left.
  if (static_cast<int64_t>(size) > fileSize - m_readPosition) {
    if (static_cast<int64_t>(m_dataOffset) >= fileSize) return ErrorValue("Error reading header.");
    printWarning("user data of %u bytes reaches past the end of the file - its chunks are ignored", size);
    return ErrorValue();
  }
  std::vector<uint8_t> area(size);
  if (m_accessor->read(area.data(), m_readPosition, size).isError) return ErrorValue("Error reading header.");
  const uint8_t* data = area.data();
  const uint32_t rawSize = KovaRawMeta::KovaFileHeaderV3::kSize;
  if (isRawHeaderName(data)) {
    // Here the payload directly follows the 32-byte name; an area too short for a whole camera
    // header is passed over without an error.
    if (size >= 32 + rawSize) storeRawHeader(meta, data + 32);
  } else if (isName(data, "MULTICHUNK USER DATA V1")) {
    // 64 bits keep the position plus a chunk size from wrapping round.
    uint64_t at = 32;
    while (at + kChunkHeadSize <= size) {
      const uint8_t* head = data + at;
      const uint32_t chunkSize = loadBig32(head);
      // A size below 40 would stall the walk at 0 or step into the middle of a head, so the walk
      // ends there; chunks already stored stay.
      if (chunkSize < kChunkHeadSize || at + chunkSize > size) break;
      if (isRawHeaderName(data + at + 8) && chunkSize >= kChunkHeadSize + rawSize)
        storeRawHeader(meta, data + at + kChunkHeadSize);
      at += chunkSize;
    }
  }
  return ErrorValue();
}

// Reports what the last header read left in the image object, so readHeader has to come first. The
// labelled rows are costlier and are built only when verbose is set.
ImageInfo ImgReadOpDpx::getImageInfo(bool verbose) {
  const DpxImg& image = *m_image;
  ImageInfo info;
  info.type = image.m_type;
  info.width = image.m_width;
  info.height = image.m_height;
  info.bitSize = image.m_bitSize;
  if (!verbose) return info;
  auto row = [&](const char* label, const std::string& value) { info.rows.emplace_back(label, value); };
  // Shows the name with its code, so an unlisted value can still be told: a descriptor of 6 gives
  // "Unknown (6)".
  auto named = [&](const char* name, int code) { return formatString("%s (%d)", name, code); };
  row("version         ", formatString("%s", image.m_version));
  row("bitSize         ", formatString("%d", image.m_bitSize));
  row("byte order      ", named(image.m_swapped ? "Motorola" : "Intel", image.m_swapped ? 1 : 0));
  row("description     ", named(nameOf(image.m_descriptor, {{50, "RGB"}, {51, "RGBA"}, {52, "ABGR"}}), image.m_descriptor));
  row("encoding        ", named(nameOf(image.m_encoding, {{0, "uncompressed"}, {1, "RLE"}}), image.m_encoding));
  // Shows the stored packing: a file with 5 prints "Unknown (5)", though it is decoded as 1.
  row("packing         ", named(nameOf(image.m_packingStored, {{0, "packed to 32bit words"}, {1, "filled to 32bit words"}}),
                                image.m_packingStored));
  row("orientation     ", formatString("%d", image.m_orientation));
  row("transfer        ",
      named(nameOf(image.m_transfer, {{1, "printing density"}, {2, "linear"}, {3, "logarithmic"}}), image.m_transfer));
  row("colorimetric    ", named(nameOf(image.m_colorimetric,
                                       {{1, "printing density"}, {2, "not applicable"}, {3, "not applicable"}}),
                                image.m_colorimetric));
  // This is the offset in use, after correctDataOffset, and may differ from the one in the file.
  row("data offset     ", formatString("%lu", static_cast<unsigned long>(m_dataOffset)));
  row("total file size ", formatString("%lu", static_cast<unsigned long>(image.m_fileSize)));
  row("EOL padding     ", formatString("%lu", static_cast<unsigned long>(image.m_eolPaddingStored)));
  row("time code       ", formatString("0x%08x", image.m_timeCode));
  row("user bits       ", formatString("0x%08x", image.m_userBits));
  row("frame rate      ", formatString("%.2f", image.m_frameRate));
  row("data     sign   ", formatString("%d", static_cast<int>(image.m_dataSign)));
  row("data     range  ", formatString("%lu %lu", static_cast<unsigned long>(image.m_refLowData),
                                       static_cast<unsigned long>(image.m_refHighData)));
  row("quantity range  ", formatString("%f %f", image.m_refLowQuantity, image.m_refHighQuantity));
  return info;
}

}  // namespace Kova::Trelo
