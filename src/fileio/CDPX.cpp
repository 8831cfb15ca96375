/*
 * Writes DPX images of 10 or 16 bits per sample, with an optional one-bit matte as a second
 * element. The public write methods describe their planes and tables in an Image and pass it to
 * write, which checks it, builds the header in memory, reserves the whole file and then writes
 * header, user data, pixels and matte in file order. Blocks come from the accessor one at a time,
 * and the shared writePosition moves on as each is released. A file must be opened first, and user
 * data chunks are added between Open and the write.
 */
#include "fileio/CDPX.h"

#include <cinttypes>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "base/ByteOrder.h"
#include "base/ErrorValue.h"
#include "base/PathFunctions.h"
#include "fileio/SafeMemBlockFileAccessor.h"

namespace {

constexpr uint64_t kHeaderSize = 2048;
constexpr uint64_t kUserDataIdSize = 32;
// Two 4-byte lengths and a 32-byte name.
constexpr uint64_t kChunkHeaderSize = 40;
// Matte and mask samples count as set from here up, which is the top quarter of the 16-bit range.
constexpr uint16_t kMatteThreshold = 0xC000;
constexpr const char* kPerPixelName = "CDPX::WritePackedDPX10BitDataFromSepRGB16()";

// Stream10 runs samples on across pixels and lines, three to a 32-bit word; PerPixel10 gives each
// RGB pixel a word of its own; Plain16 stores two bytes per sample.
enum class Packing { Stream10, PerPixel10, Plain16 };

}  // namespace

// What one write call is to put in the file. Planes and tables are borrowed from the caller and
// must stay valid until the call returns. Slot 3 holds alpha when components is 4; with a matte or
// mask, components stays 3, so the colour loops do not reach that plane.
struct CDPX::Image {
  Lines planes[4] = {};
  const uint16_t* tables[4] = {};
  int height = 0;
  int width = 0;
  int byteOrder = kHostByteOrder;
  int convMode = 100;
  int components = 1;
  int bits = 10;
  bool matte = false;
  bool masked = false;
  int convM4 = 0;
  Packing packing = Packing::Stream10;
  // Holds a table problem found while the image is built, for writeElements to return.
  const char* tableError = nullptr;

  uint16_t sample(int component, int line, int x) const {
    const uint16_t value = planes[component][line][x];
    // The sample indexes the table unchecked, so a table must cover each value its plane contains.
    return tables[component] ? tables[component][value] : value;
  }
  bool matteBit(int line, int x) const { return sample(3, line, x) >= kMatteThreshold; }
};

// Byte sizes and offsets, kept in 64 bits so that a file too large for the 32-bit header fields
// can be detected.
struct CDPX::Layout {
  uint64_t imageOffset = 0;
  uint64_t element1Size = 0;
  uint64_t element2Size = 0;
  uint64_t fileSize = 0;
};

namespace {

// Copies the colour tables (and the mask's when it takes one); the colour
// tables must be all given or none.
bool takeTables(CDPX::Tables tables, int colourCount, bool maskTable, const uint16_t* out[4]) {
  // No table array at all means the samples are written unmapped.
  if (!tables) return true;
  int given = 0;
  for (int i = 0; i < colourCount; ++i) {
    out[i] = tables[i];
    // With three colours, tables for red and blue alone count 2, which is neither 0 nor 3 and is
    // refused.
    given += tables[i] != nullptr;
  }
  // The fourth entry is read only on request, so callers without a mask table may pass an array of
  // three. It is left out of the count and may be null by itself.
  if (maskTable) out[3] = tables[3];
  return given == 0 || given == colourCount;
}

// Mode 100 takes the low ten bits, 102 the top ten; other modes are refused
// before any data is written.
uint32_t tenBitCode(uint16_t sample, int mode) { return mode == 100 ? sample & 0x3FFu : static_cast<uint32_t>(sample >> 6); }

// Puts the codes in bits 31-22, 21-12 and 11-2, leaving the lowest two bits zero. Codes 1023, 0
// and 1 give 0xFFC00004. Each code must already fit ten bits, or it would run into its neighbour.
uint32_t packWord(uint32_t first, uint32_t second, uint32_t third) { return first << 22 | second << 12 | third << 2; }

}  // namespace

// The size covers the 32-byte id as well and is raised to at least that. The id is held in
// userDataId, so the buffer is 32 bytes shorter than the area in the file.
CDPX::CDPX(uint64_t userDataSize)
    : ErrorObject(0, "CDPX"),
      userDataSize(userDataSize > kUserDataIdSize ? userDataSize : kUserDataIdSize) {
  // An area that cannot fit a DPX file gets no buffer; every write then fails on the file size.
  if (this->userDataSize <= UINT32_MAX - kHeaderSize)
    userData.reset(new uint8_t[this->userDataSize - kUserDataIdSize]());
}

CDPX::~CDPX() { Close(); }

ErrorValue CDPX::Open(MemBlockFileAccessor* callerAccessor, const std::string& path, const std::string& mode) {
  printDebug("Open: fileAccessor=0x%p, fileName '%s', mode '%s'", static_cast<void*>(callerAccessor), path.c_str(),
             mode.c_str());
  ErrorValue result;
  // Only the first letter counts, so "wb" opens like "w".
  const int access = mode.empty() ? -1 : mode[0] == 'r' ? 0 : mode[0] == 'w' ? 1 : -1;
  if (access < 0) result = ErrorValue("Invalid file access mode '%s'", mode.c_str());
  // The mode is checked before this, so an invalid one leaves the current file open. An error from
  // closing that file stops the new one from being opened.
  if (!result.isError) result = Close();
  if (!result.isError) {
    // Clears the user data of the previous file, so chunks added before Open do not reach the new
    // one.
    writePosition = blockInUse = userDataLength = 0;
    std::memset(userDataId, 0, sizeof userDataId);
    if (userData) std::memset(userData.get(), 0, userDataSize - kUserDataIdSize);
    fileName = path;
    if (callerAccessor) {
      accessor = callerAccessor;
    } else {
      ownedAccessor = std::make_unique<SafeMemBlockFileAccessor>();
      accessor = ownedAccessor.get();
    }
    // Opened with size 0 and no growth; writeElements reserves the real size once the layout is
    // known.
    result = accessor->open(fileName, 0, false, access, 0777);
    if (result.isError) {
      // Without an accessor, later writes fail with an error instead of using a file that did not
      // open.
      accessor = nullptr;
      ownedAccessor.reset();
    }
  }
  if (result.isError) {
    result.append("Failed to open file '%s' in mode '%s'", path.c_str(), mode.c_str());
    reportError(result.message);
  }
  return result;
}

// Closes a caller's accessor but does not destroy it; one made by Open is destroyed. With no file
// open this succeeds and does nothing more than reset the counters.
ErrorValue CDPX::Close() {
  ErrorValue result;
  if (accessor) result = accessor->close();
  accessor = nullptr;
  ownedAccessor.reset();
  writePosition = blockInUse = userDataLength = 0;
  return result;
}

// Appends a named chunk to the user data area, which writeHeaderAndUserData later copies to the
// file. Returns false and changes nothing if the chunk does not fit.
bool CDPX::addUserDataChunk(const std::string& name, const void* data, uint64_t size) {
  if (!userData) return false;
  const uint64_t capacity = userDataSize - kUserDataIdSize;
  // Testing size first keeps capacity - size from wrapping. In an empty area of 100 bytes, 60
  // bytes of data fit exactly with the 40-byte chunk header and 61 do not.
  if (size > capacity || userDataLength + kChunkHeaderSize > capacity - size) return false;
  // The first chunk marks the area as a chunk list; without chunks the id stays zero.
  if (userDataLength == 0) {
    std::memset(userDataId, 0, sizeof userDataId);
    std::memcpy(userDataId, "MULTICHUNK USER DATA V1", 23);
  }
  uint8_t* chunk = userData.get() + userDataLength;
  // The stored length includes the chunk header, so 60 bytes of data give 100, the distance to the
  // next chunk. It is big-endian whatever byte order the image uses.
  const uint32_t length = static_cast<uint32_t>(size + kChunkHeaderSize);
  Kova::storeBig32(chunk, length);
  Kova::storeBig32(chunk + 4, length);
  std::memset(chunk + 8, 0, 32);
  // Longer names are cut, and a name of 32 bytes or more has no terminating zero in the field.
  std::memcpy(chunk + 8, name.data(), std::min<size_t>(name.size(), 32));
  if (size) std::memcpy(chunk + kChunkHeaderSize, data, size);
  userDataLength += size + kChunkHeaderSize;
  return true;
}

// Gathers the arguments into an Image and derives the packing from depth and component count. The
// planes are stored in file order; there is room for four, and the count is not checked.
CDPX::Image CDPX::makeImage(std::initializer_list<Lines> planes, int height, int width, int order, int bits,
                            int components, Tables tables) {
  Image image;
  int i = 0;
  for (Lines plane : planes) image.planes[i++] = plane;
  image.height = height;
  image.width = width;
  image.byteOrder = order;
  image.bits = bits;
  image.components = components;
  // At 10 bits, RGB gets a word per pixel, while luma and RGBA run on as a stream.
  image.packing = bits == 16 ? Packing::Plain16 : components == 3 ? Packing::PerPixel10 : Packing::Stream10;
  if (!takeTables(tables, components, false, image.tables)) image.tableError = "partial luts";
  return image;
}

ErrorValue CDPX::WriteDPX10BitLuma(Lines y, int height, int width, int order, int convMode, Tables tables) {
  Image image = makeImage({y}, height, width, order, 10, 1, tables);
  image.convMode = convMode;
  return write(image);
}

ErrorValue CDPX::WriteDPX10BitRGB(Lines r, Lines g, Lines b, int height, int width, int order, int convMode,
                                  Tables tables) {
  Image image = makeImage({r, g, b}, height, width, order, 10, 3, tables);
  image.convMode = convMode;
  return write(image);
}

// Alpha counts as a colour here, so the tables must be given for all four planes or for none.
ErrorValue CDPX::WriteDPX10BitRGBA(Lines r, Lines g, Lines b, Lines a, int height, int width, int order,
                                   int convMode, Tables tables) {
  Image image = makeImage({r, g, b, a}, height, width, order, 10, 4, tables);
  image.convMode = convMode;
  return write(image);
}

ErrorValue CDPX::WriteDPX10BitRGBConvM4(Lines r, Lines g, Lines b, Lines mask, int height, int width, int order,
                                        int convMode, int convM4, Tables tables) {
  // The tables are taken separately below because the mask may have one too, which makeImage would
  // not copy.
  Image image = makeImage({r, g, b, mask}, height, width, order, 10, 3, nullptr);
  if (!takeTables(tables, 3, true, image.tables)) image.tableError = "partial RGB luts";
  image.convMode = convMode;
  // Sends the mask into the two spare bits of each pixel word instead of into an element of its
  // own.
  image.masked = true;
  image.convM4 = convM4;
  return write(image);
}

ErrorValue CDPX::WriteDPX10BitRGBAndMatte(Lines r, Lines g, Lines b, Lines matte, int height, int width, int order,
                                          int convMode, Tables tables) {
  Image image = makeImage({r, g, b, matte}, height, width, order, 10, 3, tables);
  image.convMode = convMode;
  image.matte = true;
  return write(image);
}

ErrorValue CDPX::WriteDPX16BitLuma(Lines y, int height, int width, int order, Tables tables) {
  return write(makeImage({y}, height, width, order, 16, 1, tables));
}

// A componentOrder of 2 stores the samples as blue, green, red; other values store red, green,
// blue.
ErrorValue CDPX::WriteDPX16BitRGB(Lines r, Lines g, Lines b, int height, int width, int order, int componentOrder,
                                  Tables tables) {
  Image image = componentOrder == 2 ? makeImage({b, g, r}, height, width, order, 16, 3, nullptr)
                                    : makeImage({r, g, b}, height, width, order, 16, 3, tables);
  if (componentOrder == 2 && tables) {
    // Callers give the tables in red, green, blue order, so they must be reversed along with the
    // planes, or red would be mapped through the blue table.
    const uint16_t* const swapped[3] = {tables[2], tables[1], tables[0]};
    if (!takeTables(swapped, 3, false, image.tables)) image.tableError = "partial luts";
  }
  return write(image);
}

ErrorValue CDPX::WriteDPX16BitRGBA(Lines r, Lines g, Lines b, Lines a, int height, int width, int order,
                                   Tables tables) {
  return write(makeImage({r, g, b, a}, height, width, order, 16, 4, tables));
}

ErrorValue CDPX::WriteDPX16BitRGBAndMatte(Lines r, Lines g, Lines b, Lines matte, int height, int width, int order,
                                          int componentOrder, Tables tables) {
  // Only the colours are reversed; the matte has to stay in slot 3, where matteBit looks for it.
  Image image = componentOrder == 2 ? makeImage({b, g, r, matte}, height, width, order, 16, 3, nullptr)
                                    : makeImage({r, g, b, matte}, height, width, order, 16, 3, tables);
  if (componentOrder == 2 && tables) {
    const uint16_t* const swapped[3] = {tables[2], tables[1], tables[0]};
    if (!takeTables(swapped, 3, false, image.tables)) image.tableError = "partial luts";
  }
  image.matte = true;
  return write(image);
}

// The common end of the public write methods. Errors are reported here once, so the steps below
// just return them. An accessor made by Open is also told whether the file is complete; a caller's
// own accessor is not.
ErrorValue CDPX::write(const Image& image) {
  ErrorValue result = writeElements(image);
  if (result.isError) reportError(result.message);
  if (ownedAccessor) ownedAccessor->setComplete(!result.isError);
  return result;
}

// Works out where each part of the file lies. A 1920x1080 10-bit RGB image with a matte and the
// smallest user data area starts at 2080, takes 8294400 bytes of pixels and 259200 of matte, and
// makes a file of 8555680 bytes.
ErrorValue CDPX::layoutOf(const Image& image, Layout& layout) const {
  if (image.height <= 0 || image.width <= 0)
    return ErrorValue("invalid image size %dx%d", image.height, image.width);
  // Both factors are widened first, since their product may not fit an int.
  const uint64_t pixels = static_cast<uint64_t>(image.height) * static_cast<uint64_t>(image.width);
  const uint64_t samples = pixels * static_cast<uint64_t>(image.components);
  layout.imageOffset = kHeaderSize + userDataSize;
  if (image.bits == 16) {
    layout.element1Size = samples * 2;
  } else if (image.components == 3) {
    layout.element1Size = pixels * 4;
  } else {
    // Rounds up to whole words of three samples: 10 luma samples take 4 words, or 16 bytes.
    layout.element1Size = (samples + 2) / 3 * 4;
  }
  layout.element2Size = image.matte ? (pixels + 7) / 8 : 0;
  layout.fileSize = layout.imageOffset + layout.element1Size + layout.element2Size;
  // Every size and offset must fit the header's 32-bit fields.
  if (layout.fileSize > UINT32_MAX)
    return ErrorValue("image of %dx%d is too large for a DPX file", image.height, image.width);
  return ErrorValue();
}

ErrorValue CDPX::writeElements(const Image& image) {
  if (!accessor) return ErrorValue("file system not assigned");
  Layout layout;
  ErrorValue result = layoutOf(image, layout);
  if (result.isError) return result;
  if (image.tableError) return ErrorValue("%s", image.tableError);
  // Must be set before fillHeader, because the put functions compare it with the host order on
  // each call.
  byteOrder = image.byteOrder;
  // Each write starts again at the beginning of the file, so a second call does not append.
  writePosition = blockInUse = 0;
  result = fillHeader(image, layout);
  // Needed before the first block: the accessor was opened with size 0 and no growth, and refuses
  // blocks beyond its reservation.
  if (!result.isError) result = accessor->reserveBuffer(static_cast<int64_t>(layout.fileSize));
  if (!result.isError) result = writeHeaderAndUserData();
  if (!result.isError) {
    if (image.packing == Packing::Plain16) {
      result = write16(image);
    } else if (image.packing == Packing::PerPixel10) {
      result = writePerPixel10(image);
    } else {
      result = writeStream10(image);
    }
  }
  // Comes after the pixels because blocks are taken in file order and the matte's offset follows
  // the first element.
  if (!result.isError && image.matte) result = writeMatte(image);
  return result;
}

void CDPX::put16(int offset, uint16_t value) {
  Kova::storeSwapped(header + offset, value, byteOrder != kHostByteOrder);
}

void CDPX::put32(int offset, uint32_t value) {
  Kova::storeSwapped(header + offset, value, byteOrder != kHostByteOrder);
}

// Takes the float's bit pattern so that it can be byte-swapped like any 32-bit value.
void CDPX::putFloat(int offset, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  put32(offset, bits);
}

void CDPX::putWord(uint8_t* to, uint32_t value) const { Kova::storeSwapped(to, value, byteOrder != kHostByteOrder); }

// Copies at most size - 1 bytes. The last byte keeps the zero from fillHeader, so cut text still
// ends in a terminator.
void CDPX::putText(int offset, int size, const std::string& text) {
  std::memcpy(header + offset, text.data(), std::min<size_t>(text.size(), static_cast<size_t>(size - 1)));
}

// Writes a number as exactly width ASCII digits without a terminator: 57 in width 4 becomes 0057.
// A negative number, or one too wide such as 12345, leaves the field as it was.
void CDPX::putDigits(int offset, int width, long value) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%0*ld", width, value);
  if (value >= 0 && length == width) std::memcpy(header + offset, text, static_cast<size_t>(width));
}

void CDPX::putCreationTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  size_t length = std::strftime(text, sizeof text, "%Y:%m:%d:%H:%M:%S", &local);
  // The zone as hours, with minutes only where the offset has them.
  const long offset = local.tm_gmtoff;
  // The remainder of a negative number would be negative, so the sign is split off before the
  // divisions.
  const long magnitude = offset < 0 ? -offset : offset;
  const char sign = offset < 0 ? '-' : '+';
  // An offset of -18000 seconds is written as -05 and one of 19800 as +0530.
  if (magnitude % 3600 == 0) {
    std::snprintf(text + length, sizeof text - length, "%c%02ld", sign, magnitude / 3600);
  } else {
    std::snprintf(text + length, sizeof text - length, "%c%02ld%02ld", sign, magnitude / 3600, magnitude % 3600 / 60);
  }
  length = std::strlen(text);
  // Date and time take 19 characters and the zone 3 or 5, so the longest usual text fills all 24
  // bytes and has no terminator.
  std::memcpy(header + 136, text, std::min<size_t>(length, 24));
}

// Element descriptions are 72 bytes each, starting at 780, so the matte's begins at 852. Fields
// not set here keep the zero from fillHeader.
void CDPX::putElement(int index, const ElementFields& fields) {
  const int base = 780 + 72 * index;
  put32(base + 4, 0);
  putFloat(base + 8, fields.lowQuantity);
  put32(base + 12, fields.highData);
  putFloat(base + 16, fields.highQuantity);
  header[base + 20] = fields.descriptor;
  header[base + 21] = fields.transfer;
  header[base + 22] = fields.colorimetric;
  header[base + 23] = fields.bits;
  put16(base + 24, fields.packing);
  put32(base + 28, fields.dataOffset);
}

// Builds the 2048-byte header in memory; nothing reaches the file until writeHeaderAndUserData
// copies it. A failure here therefore stops the write before any block is taken.
ErrorValue CDPX::fillHeader(const Image& image, const Layout& layout) {
  // Unset fields, short texts and refused numbers rely on this zero fill, which also removes the
  // values of the previous image.
  std::memset(header, 0, sizeof header);
  // Stored in the image's byte order like the other numbers, which is how a DPX reader recognises
  // that order.
  put32(0, 0x53445058u);
  put32(4, static_cast<uint32_t>(layout.imageOffset));
  std::memcpy(header + 8, "V1.0", 4);
  put32(16, static_cast<uint32_t>(layout.fileSize));
  put32(20, 1);
  put32(24, 1664);
  put32(28, 384);
  put32(32, static_cast<uint32_t>(userDataSize));
  putText(160, 100, meta.creatorName);
  putText(260, 200, meta.projectName);
  put32(660, 0xFFFFFFFFu);
  putCreationTime();

  std::string folder = fileName;
  // A path of fewer than two characters is used as it stands, and an empty name is replaced by a
  // placeholder.
  std::string name = fileName.size() < 2 ? fileName : splitFileName(folder);
  putText(36, 100, name.empty() ? std::string("<unnamed>") : name);

  put16(768, 0);
  put16(770, image.matte ? 2 : 1);
  put32(772, static_cast<uint32_t>(image.width));
  put32(776, static_cast<uint32_t>(image.height));

  ElementFields first;
  first.descriptor = image.components == 1 ? 6 : image.components == 3 ? 50 : 51;
  first.bits = static_cast<uint8_t>(image.bits);
  // The largest code the depth can hold.
  first.highData = image.bits == 10 ? 1023 : 65535;
  // 10-bit data is declared as filled to 32-bit words, which matches the padding packWord leaves
  // at the low end.
  first.packing = image.bits == 10 ? 1 : 0;
  first.dataOffset = static_cast<uint32_t>(layout.imageOffset);
  // Type 0 depends on the depth, giving 3 for 10 bits and 2 for 16. Types not listed keep the
  // defaults of ElementFields.
  switch (meta.transferType) {
    case 0: first.transfer = image.bits == 10 ? 3 : 2; break;
    case 2: first.transfer = 2; break;
    case 3: first.transfer = 3; break;
    case 4: first.transfer = 1; first.colorimetric = 1; break;
    case 6: first.transfer = 6; first.colorimetric = 6; break;
    default: break;
  }
  putElement(0, first);
  if (image.matte) {
    ElementFields matte;
    matte.lowQuantity = 1.0f;
    matte.highData = 1;
    matte.highQuantity = 1.0f;
    matte.descriptor = 4;
    matte.bits = 1;
    // The matte follows the pixels directly, with no padding between the elements.
    matte.dataOffset = static_cast<uint32_t>(layout.imageOffset + layout.element1Size);
    putElement(1, matte);
  }

  // The image centre, as a float because an odd size has its centre at a half: a width of 5 gives
  // 2.5.
  putFloat(1416, static_cast<float>(image.width) * 0.5f);
  putFloat(1420, static_cast<float>(image.height) * 0.5f);
  put32(1424, static_cast<uint32_t>(image.width));
  put32(1428, static_cast<uint32_t>(image.height));
  putText(1556, 32, meta.reelName);
  put32(1628, 1);
  put32(1632, 1);

  fillFilmFields();
  put32(1712, static_cast<uint32_t>(meta.sequencePosition));
  put32(1716, static_cast<uint32_t>(meta.sequenceLength));
  putText(1972, 76, meta.reelName);
  // An invalid time code makes the whole header fail, and with it the write.
  return fillTimeCode();
}

void CDPX::fillFilmFields() {
  const keycode& code = meta.edgeCode;
  const int perfsPerFrame = meta.keycodeType;
  int feet = 0;
  int frames = 0;
  int perfs = 0;
  // Film data is optional: a key code that cannot be converted leaves these fields zero and is not
  // an error.
  if (code.toFeetFramesPerfs(perfsPerFrame, feet, frames, perfs).isError) return;
  putDigits(1664, 2, code.getManufacturerCode());
  putDigits(1666, 2, code.getFilmTypeCode());
  putDigits(1670, 6, code.getPrefix());
  const int format = meta.keycodeFormat;
  // Format 1 stores frames, format 2 the same position in perforations, and other formats the key
  // code's own offset. With 4 perforations per frame, frame 5 is stored as 05 or 20.
  putDigits(1668, 2, format == 1 ? frames : format == 2 ? perfsPerFrame * frames : code.getPerfOffset());
  putDigits(1676, 4, format == 1 || format == 2 ? feet : code.getCount());
  // This second set holds both the key code's own count and offset and the converted feet, frames
  // and perforations, whatever the format chosen above.
  std::memcpy(header + 1864, "KOVA", 4);
  putDigits(1868, 2, 1);
  putDigits(1870, 4, code.getCount());
  putDigits(1874, 2, code.getPerfOffset());
  putDigits(1876, 4, feet);
  putDigits(1880, 2, frames);
  putDigits(1882, 1, perfs);
  putDigits(1883, 1, perfsPerFrame);
  putDigits(1884, 1, meta.keycodeStatus);
}

// Uses the time code object if it has a rate type, and otherwise the ready-made word, user bits
// and frame rate from the metadata.
ErrorValue CDPX::fillTimeCode() {
  const TimecodeValue& tc = meta.timecode;
  float frameRate = meta.frameRate;
  uint32_t word = meta.timecodeBcd;
  uint32_t userBits = meta.userBits;
  ErrorValue result;
  if (tc.getRateType() != 0) {
    frameRate = tc.getFrameRate();
    // The metadata's user bits belong to its ready-made word and are not combined with the time
    // code object.
    userBits = 0;
    word = 0;
    const int parts[4] = {tc.getHours(), tc.getMinutes(), tc.getSeconds(), tc.getFrames()};
    bool inRange = tc.isValid();
    for (int part : parts) {
      inRange = inRange && part >= 0 && part <= 99;
      // Packs two decimal digits into each byte, hours first: 12:34:56:07 becomes 0x12345607. A
      // part above 99 would need a third digit, so it counts as out of range.
      word = word << 8 | static_cast<uint32_t>((part / 10 % 10) << 4 | part % 10);
    }
    if (!inRange) {
      // Clears what the loop built from parts that do not fit.
      word = 0;
      result = ErrorValue("Invalid time code %s %ld fps in header information", tc.toString().c_str(),
                          static_cast<long>(frameRate));
    }
  }
  put32(1920, word);
  put32(1924, userBits);
  putFloat(1940, frameRate);
  return result;
}

// Requests the next size bytes at writePosition. The size is remembered in blockInUse, so each
// successful call must be followed by releaseBlock before the next.
ErrorValue CDPX::takeBlock(uint8_t** block, uint64_t size) {
  if (!accessor) return ErrorValue("file system not assigned");
  if (blockInUse) return ErrorValue("internal error: request for file mem block before last block was released");
  ErrorValue result = accessor->getBlock(block, static_cast<int64_t>(writePosition), static_cast<int64_t>(size));
  if (result.isError) return result.append("failed to get file mem block");
  blockInUse = size;
  return result;
}

ErrorValue CDPX::releaseBlock() {
  ErrorValue result = accessor->releaseBlock();
  // Moves on by the size that was taken, so consecutive blocks leave no gaps and callers need no
  // offsets.
  writePosition += blockInUse;
  blockInUse = 0;
  return result;
}

ErrorValue CDPX::writeHeaderAndUserData() {
  uint8_t* block = nullptr;
  // Header, id and chunk area are taken as one block, which ends exactly at the image offset
  // recorded in the header.
  ErrorValue result = takeBlock(&block, kHeaderSize + userDataSize);
  if (result.isError) return result;
  std::memcpy(block, header, kHeaderSize);
  std::memcpy(block + kHeaderSize, userDataId, kUserDataIdSize);
  std::memcpy(block + kHeaderSize + kUserDataIdSize, userData.get(), userDataSize - kUserDataIdSize);
  return releaseBlock();
}

// Packs luma or RGBA samples as one continuous run. It works on three lines at a time because
// their sample count is divisible by 3, so a full group ends on a word boundary and the blocks add
// up to the size from layoutOf. Luma 5 wide and 4 high gives 5 words for the first three lines and
// 2 for the last, the 7 that 20 samples need.
ErrorValue CDPX::writeStream10(const Image& image) {
  if (image.convMode != 100 && image.convMode != 102)
    return ErrorValue("internal error: 16->10 bit conversion mode %d not yet implemented", image.convMode);
  const uint64_t groupSamples = static_cast<uint64_t>(image.width) * image.components * 3;
  std::vector<uint16_t> staging;
  try {
    // The two extra entries leave room for the padding after a full group.
    staging.resize(groupSamples + 2);
  } catch (const std::bad_alloc&) {
    return ErrorValue(image.components == 1 ? "cannot allocate data buffer" : "cannot allocate RGBA buffer");
  }
  for (int line = 0; line < image.height; line += 3) {
    const int lines = std::min(3, image.height - line);
    size_t n = 0;
    for (int l = line; l < line + lines; ++l)
      for (int x = 0; x < image.width; ++x)
        for (int c = 0; c < image.components; ++c) staging[n++] = image.sample(c, l, x);
    const size_t words = (n + 2) / 3;
    // Fills up the last word when the remaining lines do not give a multiple of three samples, and
    // overwrites what the previous group left there.
    staging[n] = staging[n + 1] = 0;
    uint8_t* block = nullptr;
    ErrorValue result = takeBlock(&block, words * 4);
    if (result.isError) return result;
    for (size_t w = 0; w < words; ++w) {
      const uint16_t* three = staging.data() + 3 * w;
      putWord(block + 4 * w, packWord(tenBitCode(three[0], image.convMode), tenBitCode(three[1], image.convMode),
                                      tenBitCode(three[2], image.convMode)));
    }
    result = releaseBlock();
    if (result.isError) return result;
  }
  return ErrorValue();
}

// Writes a block per line with one word per pixel, so lines need no padding and no staging buffer.
ErrorValue CDPX::writePerPixel10(const Image& image) {
  if (image.convMode != 100 && image.convMode != 102)
    return ErrorValue("%s: 16->10bit conversion mode %d not yet implemented", kPerPixelName, image.convMode);
  if (image.masked && image.convM4 != 0 && image.convM4 != 1)
    return ErrorValue("%s: invalid value  of ConvM4 : %d", kPerPixelName, image.convM4);
  for (int line = 0; line < image.height; ++line) {
    uint8_t* block = nullptr;
    ErrorValue result = takeBlock(&block, static_cast<uint64_t>(image.width) * 4);
    if (result.isError) return result;
    for (int x = 0; x < image.width; ++x) {
      uint32_t word = packWord(tenBitCode(image.sample(0, line, x), image.convMode),
                               tenBitCode(image.sample(1, line, x), image.convMode),
                               tenBitCode(image.sample(2, line, x), image.convMode));
      // Sets the two low bits that packWord leaves free; the colour codes are not changed.
      if (image.masked && image.matteBit(line, x)) word |= 3u;
      putWord(block + 4 * static_cast<size_t>(x), word);
    }
    result = releaseBlock();
    if (result.isError) return result;
  }
  return ErrorValue();
}

// Writes the samples interleaved by pixel, one block per line and without padding between lines.
// Values keep all 16 bits, so convMode plays no part.
ErrorValue CDPX::write16(const Image& image) {
  const bool swap = byteOrder != kHostByteOrder;
  for (int line = 0; line < image.height; ++line) {
    uint8_t* block = nullptr;
    ErrorValue result = takeBlock(&block, static_cast<uint64_t>(image.width) * image.components * 2);
    if (result.isError) return result;
    size_t n = 0;
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < image.components; ++c, ++n) {
        Kova::storeSwapped<uint16_t>(block + 2 * n, image.sample(c, line, x), swap);
      }
    }
    result = releaseBlock();
    if (result.isError) return result;
  }
  return ErrorValue();
}

// Writes one bit per pixel as a single block. Lines are not padded to whole bytes: the bit index
// runs on from one line to the next, as the size in layoutOf assumes.
ErrorValue CDPX::writeMatte(const Image& image) {
  const uint64_t pixels = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height);
  uint8_t* block = nullptr;
  ErrorValue result = takeBlock(&block, (pixels + 7) / 8);
  if (result.isError) return result;
  // The loop only sets bits, so the bytes must start at zero; this also clears the unused bits of
  // the last byte.
  std::memset(block, 0, (pixels + 7) / 8);
  uint64_t index = 0;
  for (int line = 0; line < image.height; ++line) {
    for (int x = 0; x < image.width; ++x, ++index) {
      // Fills each byte from its lowest bit: pixel 10 is bit 2 of byte 1.
      if (image.matteBit(line, x)) block[index / 8] |= static_cast<uint8_t>(1u << (index % 8));
    }
  }
  return releaseBlock();
}
