/*
 * Fills a frame's file header, its monochrome look LUT and the raw converter's settings from a raw
 * frame or from a DPX file's user data. Once a header is in the holder, its version picks the next
 * step: versions 1 and 2 are read again in their 512-byte form and converted, version 3 goes on to
 * its LUT. In a DPX file the single-block layout leads to fixed positions and the chunk layout to
 * a walk over named chunks, and both end in the same helpers. Failures come back as ErrorValue.
 * The found flags are set to true but not cleared, so callers must initialise them.
 */
#include "metadata/RawHeaderReaders.h"

#include <algorithm>
#include <cstring>

#include "base/ErrorValue.h"
#include "metadata/BoundedStream.h"
#include "metadata/DpxUserData.h"
#include "metadata/KorinMetadataRecord.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/RawConverterMetaData.h"

namespace {

namespace Field = KovaRawMeta::HeaderField;

constexpr int kHeaderSize = KovaRawMeta::KovaFileHeaderV3::kSize;
constexpr int kOlderHeaderSize = 512;
constexpr uint32_t kMonochromeLutMode = 1;
constexpr uint32_t kMonochromeLutSize = 6144;
constexpr int64_t kSingleBlockHeader = 2080;
constexpr int64_t kSingleBlockRenderer = 6176;
constexpr size_t kRendererChunkHead = 104;
constexpr size_t kTextBlock = 4096;

// Where a version 3 header's look LUT offset counts from, and the part of the
// file the LUT must lie in: the raw frame itself, or a DPX file's user data.
struct LutPlace {
  BoundedStream window;
  int64_t base;
};

ErrorValue freadError(const char* reader) {
  return ErrorValue("Error in %s. (result from fread =  %d)", reader, 0);
}

// Copies a text field up to its first NUL and zero-fills the rest.
void copyField(char* to, const char* from, size_t width) {
  const std::string text = fieldText(from, width);
  std::memset(to, 0, width);
  std::memcpy(to, text.data(), text.size());
}

// Goes through memcpy because the word may sit at an unaligned address inside a byte buffer.
uint32_t storedWord(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

// Converts an older header in place. The holder's bytes were filled by a read of version 3 size,
// so the older form is fetched again from the file, and offset must be the header's first byte,
// not the position after that read.
ErrorValue olderStep(KovaRawHeader& holder, BoundedStream& in, int64_t offset) {
  uint8_t old[kOlderHeaderSize];
  if (!in.seek(offset) || !in.read(old, sizeof old)) return freadError("readMetadataFromDpxFile");
  KovaRawMeta::KovaFileHeaderV3& header = holder.fileHeader();
  // Clearing comes after the successful read, so a failed read leaves the holder's header as it
  // was. Fields not set below stay zero.
  std::memset(header.bytes, 0, sizeof header.bytes);
  header.setU32(Field::kHeaderSize, storedWord(old + 8));
  header.setU32(Field::kRawDataType, storedWord(old + 12));
  header.setU32(Field::kImageWidth, storedWord(old + 16));
  header.setU32(Field::kImageHeight, storedWord(old + 20));
  // From here on the values are fixed defaults; only the four words at bytes 8 to 23 come from the
  // file.
  header.setU32(Field::kRawDataSpace, 0);
  header.setU32(Field::kExposureIndex, 200);
  header.setF32(Field::kLensSqueeze, 1.0f);
  header.setU32(Field::kSharpness, 100);
  header.setU32(Field::kWhiteBalance, 5600);
  header.setU32(Field::kWhiteBalanceCc, 0);
  header.setU32(Field::kWbAppliedInCamera, 1);
  header.setU32(Field::kWbFactorR, 0);
  header.setU32(Field::kWbFactorG, 0);
  header.setU32(Field::kWbFactorB, 0);
  header.setU32(Field::kCameraTypeId, 1);
  return ErrorValue();
}

// Loads the LUT that the holder's header describes, so that header must already be in place. The
// offset is added to place.base in 64 bits and cannot wrap, and the window keeps the read inside
// the file or the user data.
ErrorValue lutStep(KovaRawHeader& holder, LutPlace place) {
  const KovaRawMeta::KovaFileHeaderV3& header = holder.fileHeaderConst();
  const uint32_t offset = header.u32(Field::kLookLutOffset);
  // A header that fails one of these tests simply has no LUT to load here, which counts as
  // success. 0xFFFFFFFF marks an offset that was not set.
  if (header.u32(Field::kColorProcessingVersion) <= 3 || header.u32(Field::kLookLutMode) != kMonochromeLutMode ||
      header.u32(Field::kLookLutSize) != kMonochromeLutSize || offset == 0xFFFFFFFFu)
    return ErrorValue();
  if (!place.window.seek(place.base + offset))
    return ErrorValue("Error in readMetadataFromDpxFile. Reading LUT data from file header failed. Incorrect offset.");
  uint8_t lut[kMonochromeLutSize];
  // The LUT is read into a local buffer first, so a short read does not touch the one in the
  // holder.
  if (!place.window.read(lut, sizeof lut))
    return ErrorValue("Error in readMetadataFromDpxFile. While reading LUT data from file header.");
  holder.setLut(lut, kMonochromeLutSize);
  return ErrorValue();
}

// in holds the header that was just read from offset.
ErrorValue versionStep(int version, KovaRawHeader& holder, BoundedStream& in, int64_t offset, const LutPlace& lut) {
  if (version == 1 || version == 2) return olderStep(holder, in, offset);
  if (version == 3) return lutStep(holder, lut);
  return ErrorValue("Error in extractMetaData. Incorrect version of KOVARAW data");
}

// Stored words above the int range turn negative, for example 0xFFFFFFFF gives -1, and versionStep
// rejects them like other unknown versions.
int headerVersion(const KovaRawHeader& holder) {
  return static_cast<int>(holder.fileHeaderConst().u32(Field::kVersion));
}

ErrorValue readHeaderAt(KovaRawHeader& holder, BoundedStream& in, const LutPlace& lut, const char* reader) {
  // Noted before the read moves the stream on, because olderStep has to return to the header's
  // first byte.
  const int64_t offset = in.position();
  if (!in.read(holder.fileHeader().bytes, kHeaderSize)) return freadError(reader);
  return versionStep(headerVersion(holder), holder, in, offset, lut);
}

// Reads the fixed-size record and then as many text bytes as its textLength says. The text
// replaces the caller's and ends at its first NUL.
ErrorValue rendererRecord(RawConverterMetaData& record, std::string& text, BoundedStream& in) {
  RawConverterMetaData read;
  if (!in.read(&read, sizeof read)) return ErrorValue("Could not read RawConverterMetaData.");
  // Stored before the length is checked: when the text fails, the caller has the new record but
  // still the old text. A length of 0 also leaves the text alone.
  record = read;
  if (read.textLength == 0) return ErrorValue();
  // Checked against the bytes left before the string is allocated, so a damaged length cannot ask
  // for a huge buffer.
  if (read.textLength < 0 || read.textLength > in.remaining()) return ErrorValue("Could not read RawConverterMetaData.");
  std::string bytes(static_cast<size_t>(read.textLength), '\0');
  if (!in.read(bytes.data(), bytes.size())) return ErrorValue("Could not read RawConverterMetaData.");
  text = fieldText(bytes.data(), bytes.size());
  return ErrorValue();
}

// Settings are zero-terminated texts ended by an empty one; each becomes a
// line. The end of the payload ends them as well.
void appendSettingsText(std::string& text, BoundedStream& in) {
  // Lives outside the block loop so that two zeros split between one 4096-byte block and the next
  // still end the settings.
  bool afterZero = false;
  char block[kTextBlock];
  while (in.remaining() > 0) {
    const size_t size = static_cast<size_t>(std::min<int64_t>(in.remaining(), sizeof block));
    if (!in.read(block, size)) return;
    for (size_t i = 0; i < size; ++i) {
      if (block[i] != '\0') {
        text += block[i];
        afterZero = false;
      } else if (afterZero) {
        return;
      } else {
        text += '\n';
        afterZero = true;
      }
    }
  }
}

// The chunk form has no name or text length of its own, so the name is filled in and textLength
// set to 0; the length of the settings is that of text. The creator field follows the version word
// and must fit into the remaining 100 bytes of the head.
ErrorValue rendererChunk(RawConverterMetaData& record, std::string& text, BoundedStream& in) {
  uint8_t head[kRendererChunkHead];
  if (!in.read(head, sizeof head)) return ErrorValue("Could not read RawConverterMetaData.");
  copyField(record.name, "KOVARAWCONVERTER", sizeof record.name);
  record.version = storedWord(head);
  record.textLength = 0;
  copyField(record.creator, reinterpret_cast<const char*>(head + 4), sizeof record.creator);
  appendSettingsText(text, in);
  return ErrorValue();
}

// Reads into a local record, so a short chunk leaves the caller's untouched. Going through
// copyField clears leftover bytes behind each text's NUL.
ErrorValue korinRecord(KorinMetadataRecord& record, BoundedStream& in) {
  KorinMetadataRecord read;
  if (!in.read(&read, sizeof read))
    return ErrorValue("Error in readKorinMetadataChunk. The record holds %lld of its %zu bytes.",
                      static_cast<long long>(in.remaining()), sizeof read);
  record.version = read.version;
  copyField(record.creator, read.creator, sizeof record.creator);
  copyField(record.lookName, read.lookName, sizeof record.lookName);
  copyField(record.exposureIndex, read.exposureIndex, sizeof record.exposureIndex);
  copyField(record.whiteBalance, read.whiteBalance, sizeof record.whiteBalance);
  copyField(record.colorGamma, read.colorGamma, sizeof record.colorGamma);
  return ErrorValue();
}

// The settings block is tried even if the header failed, so a caller can get settings along with
// an error. The header's error wins over one from the settings.
ErrorValue singleBlock(KovaRawHeader& holder, bool& rendererFound, RawConverterMetaData& record, std::string& text,
                       const DpxUserData& data) {
  BoundedStream area = data.area();
  const LutPlace lut{area, DpxUserData::kStart};
  ErrorValue result;
  if (area.seek(kSingleBlockHeader) && area.read(holder.fileHeader().bytes, kHeaderSize))
    result = versionStep(headerVersion(holder), holder, area, kSingleBlockHeader, lut);
  else
    result = ErrorValue("Unable to read fileheader.");
  // The block is recognised by the name in its first 32 bytes. These belong to the record as well,
  // so the area is moved back before rendererRecord reads it whole.
  char name[32];
  if (area.seek(kSingleBlockRenderer) && area.read(name, sizeof name) &&
      fieldText(name, sizeof name) == "KOVARAWRENDERER") {
    rendererFound = true;
    area.seek(kSingleBlockRenderer);
    const ErrorValue renderer = rendererRecord(record, text, area);
    if (!result.isError) result = renderer;
  }
  return result;
}

// Only notes where the LUT's payload starts and reads none of it. The header chunk has to come
// earlier in the walk, since reading a header replaces this field too.
ErrorValue storeLutChunkPosition(KovaRawHeader& holder, const BoundedStream& payload) {
  const int64_t position = payload.position();
  // 0xFFFFFFFF itself is refused as well, because lutStep takes that value to mean no LUT. The
  // highest position that can be stored is 0xFFFFFFFE.
  if (position >= 0xFFFFFFFF)
    return ErrorValue("Error in readMetadataFromDpxFile. The 3D LUT at byte %lld lies beyond the header's reach.",
                      static_cast<long long>(position));
  holder.fileHeader().setU32(Field::kLookLutOffset, static_cast<uint32_t>(position));
  return ErrorValue();
}

// Both header identifiers carry the same layout, while the two settings identifiers differ: one
// holds zero-terminated texts that are appended, the other a record whose text replaces the
// earlier one.
ErrorValue chunkLayout(KovaRawHeader& holder, bool& rendererFound, RawConverterMetaData& record, std::string& text,
                       DpxUserData& data) {
  const LutPlace lut{data.area(), DpxUserData::kStart};
  return data.walkChunks([&](const std::string& identifier, BoundedStream& payload) {
    if (identifier == "KOVA.RAWMETADATAV3" || identifier == "KOVAMETADATAV3")
      return readHeaderAt(holder, payload, lut, "readMetadataFromFile");
    if (identifier == "KOVA.RAWRENDERER") {
      rendererFound = true;
      return rendererChunk(record, text, payload);
    }
    if (identifier == "KOVARAWRENDERER") {
      rendererFound = true;
      return rendererRecord(record, text, payload);
    }
    if (identifier == "KOVA.KOVARAW3DLUT") return storeLutChunkPosition(holder, payload);
    // Chunks with other identifiers are passed over without an error.
    return ErrorValue();
  });
}

}  // namespace

ErrorValue readMetadataFromFile(KovaRawHeader& holder, std::FILE* file) {
  try {
    BoundedStream in(file);
    // The header is read from the stream's current position, but its LUT offset counts from the
    // start of the file, hence the base of 0.
    return readHeaderAt(holder, in, LutPlace{in, 0}, "readMetadataFromFile");
  } catch (...) {
    return ErrorValue("Error in readMetadataFromFile. Unknown exception.");
  }
}

ErrorValue readMetadataFromDpxFile(KovaRawHeader& holder, bool& rendererFound, RawConverterMetaData& record,
                                   std::string& text, std::FILE* file) {
  try {
    DpxUserData data(file);
    const ErrorValue opened = data.open();
    if (opened.isError) return opened;
    if (data.isSingleBlock()) return singleBlock(holder, rendererFound, record, text, data);
    if (data.isChunkLayout()) return chunkLayout(holder, rendererFound, record, text, data);
    return ErrorValue();
  } catch (...) {
    return ErrorValue("Error in readMetadataFromDpxFile. Unknown exception.");
  }
}

ErrorValue readMetadataFromDpxFile(bool& found, KorinMetadataRecord& record, std::FILE* file) {
  try {
    DpxUserData data(file);
    const ErrorValue opened = data.open();
    // Without the chunk layout, opened is a success here, so the caller sees no error and an
    // unchanged found.
    if (opened.isError || !data.isChunkLayout()) return opened;
    return data.walkChunks([&](const std::string& identifier, BoundedStream& payload) {
      if (identifier != "KOVA.KORINMETADATA") return ErrorValue();
      const ErrorValue read = korinRecord(record, payload);
      // Set only after a complete record, so found together with an error means that an earlier
      // chunk was read.
      if (!read.isError) found = true;
      return read;
    });
  } catch (...) {
    return ErrorValue("Error in readMetadataFromDpxFile. Unknown exception.");
  }
}

// The version argument decides, not the holder's own field. The offset matters for versions 1 and
// 2 only; version 3 takes its LUT offset from the header in the holder.
ErrorValue extractMetaData(int version, KovaRawHeader& holder, std::FILE* file, int64_t offset) {
  BoundedStream in(file);
  return versionStep(version, holder, in, offset, LutPlace{in, 0});
}

ErrorValue extractOlderMetaData(KovaRawHeader& holder, std::FILE* file, int64_t offset) {
  BoundedStream in(file);
  return olderStep(holder, in, offset);
}

ErrorValue extractLookLut(KovaRawHeader& holder, std::FILE* file) { return lutStep(holder, LutPlace{BoundedStream(file), 0}); }

ErrorValue readRendererSettings(RawConverterMetaData& record, std::string& text, std::FILE* file) {
  BoundedStream in(file);
  return rendererRecord(record, text, in);
}

ErrorValue readRendererSettingsChunk(RawConverterMetaData& record, std::string& text, std::FILE* file) {
  BoundedStream in(file);
  return rendererChunk(record, text, in);
}

// Unlike singleBlock, this does not check the block's name first; the caller must know that the
// settings are there.
ErrorValue readOldRendererSettings(RawConverterMetaData& record, std::string& text, std::FILE* file) {
  BoundedStream in(file);
  if (!in.seek(kSingleBlockRenderer)) return ErrorValue("Could not read RawConverterMetaData.");
  return rendererRecord(record, text, in);
}

ErrorValue readKorinMetadataChunk(KorinMetadataRecord& record, std::FILE* file) {
  BoundedStream in(file);
  return korinRecord(record, in);
}
