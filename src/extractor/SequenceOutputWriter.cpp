/*
 * Writes what a frame sequence leaves behind once its frames are read: look XML files, KLF2 look
 * exports and a text of render-settings changes. Render settings are gathered frame by frame
 * through addRenderSettings and stay in the object until cleared, while looks and look names come
 * in as arguments. For the exports each named frame file is opened again, its header gives the
 * colour core its CDL values, its look block is loaded if the record has one, and LookExports then
 * writes from that core.
 */
#include "extractor/SequenceOutputWriter.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/ByteOrder.h"
#include "base/ErrorValue.h"
#include "base/LookFileName.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/CdlParameters.h"
#include "extractor/LookExports.h"
#include "extractor/OutputFiles.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDataInterface.h"
#include "metadata/RawHeaderReaders.h"

namespace {

// Marks an offset or size in the look block as not set.
constexpr uint32_t kOutputNotSet = 0xFFFFFFFFu;
constexpr const char* kLookLutAtomKey = "com.kova.kovaraw.lut3d";

// Where the look-LUT block of a raw frame keeps its texts and the places of
// its data.
namespace LookBlock {
// The two texts are 64 bytes each and adjoin: 36 + 64 = 100 is where the colour space starts, and
// 100 + 64 = 164 is where the offsets begin.
constexpr size_t kLutFileName = 36;
constexpr size_t kColorSpace = 100;
constexpr size_t kTextSize = 64;
constexpr size_t kLutDataOffset = 164;
constexpr size_t kLutDataSize = 168;
constexpr size_t kDesignOffset = 172;
constexpr size_t kDesignSize = 176;
// The last field read starts at 176 and takes 4 bytes, so a block of 180 bytes holds them all.
constexpr size_t kMinimumSize = 180;
}  // namespace LookBlock

// Byte offset of the 16-bit version within the design data.
constexpr size_t kDesignVersion = 4;

// Does no bounds check: the caller must ensure that four bytes exist at offset, as
// loadFrameLookBlock does through kMinimumSize.
uint32_t u32At(const std::vector<uint8_t>& bytes, size_t offset) { return Kova::loadLittle32(bytes.data() + offset); }

// Stops at the first NUL or after 64 bytes, so a text that fills its field needs no terminator.
// The caller must ensure the whole field lies in bytes.
std::string textAt(const std::vector<uint8_t>& bytes, size_t offset) {
  const char* start = reinterpret_cast<const char*>(bytes.data() + offset);
  size_t length = 0;
  while (length < LookBlock::kTextSize && start[length] != '\0') ++length;
  return std::string(start, length);
}

// NUL-terminated text of a fixed-size field, never reading past it.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return std::string(field, length);
}

bool containsText(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

struct OutputFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenOutputFile = std::unique_ptr<std::FILE, OutputFileCloser>;

}  // namespace

void SequenceOutputWriter::addRenderSettings(int frameIndex, const RawConverterMetaData& block,
                                             const std::string& text) {
  // Compares the text alone, and only with the last record. Text A on frames 0 to 4, B on 5 to 9
  // and A again from 10 gives three records, at 0, 5 and 10.
  if (!rendererSettings.empty() && rendererSettings.back().text == text) return;
  rendererSettings.push_back(RenderSettingsRecord{frameIndex, block, text});
}

// Reads size bytes at offset of the file, only where they lie inside it.
bool SequenceOutputWriter::readFileRange(std::FILE* file, uint64_t offset, uint64_t size, std::vector<uint8_t>& bytes) {
  // Moves the file position, so callers must not count on it afterwards.
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long long length = ftello(file);
  // Subtracting from the length avoids the overflow that offset + size could have. With length 150
  // and offset 100, 50 bytes remain, so a size of 60 is refused.
  if (length < 0 || offset > static_cast<uint64_t>(length) || size > static_cast<uint64_t>(length) - offset)
    return false;
  bytes.assign(size, 0);
  // A short read counts as failure, so true means that bytes holds the full range.
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
         std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

void SequenceOutputWriter::writeLookXmlFiles(const std::string& base, const std::vector<LookFileRecord>& looks) {
  for (const LookFileRecord& look : looks) {
    // The comment keeps the look's original name, since the file name below may differ from it
    // after being made safe.
    const std::string text =
        "<!-- Look file created by KOVAMetaExtract -->\n<!-- Original Look file name : " + look.lookName +
        " -->\n<!-- Appears at frame index  : " + std::to_string(look.frameIndex) + " (check csv file) -->\n\n" +
        look.lookXml + "\n";
    outputs.writeTextOutput(base + "_" + safeFileNameComponent(look.lookName) + ".xml", text, "xml");
  }
}

// The look-LUT block a raw frame's header places in the file, with the
// design data it names; false, with a report, when it is not whole inside
// the file.
bool SequenceOutputWriter::loadFrameLookBlock(std::FILE* file, const KovaRawMeta::KovaFileHeaderV3& header,
                                              CameraImageCore::Kova2ImageCore& core) {
  std::vector<uint8_t> block;
  const uint32_t offset = header.u32(KovaRawMeta::HeaderField::kLookLutOffset);
  const uint32_t size = header.u32(KovaRawMeta::HeaderField::kLookLutSize);
  // The size test comes first because the fixed offsets used below rely on at least 180 bytes.
  if (size < LookBlock::kMinimumSize || !readFileRange(file, offset, size, block)) {
    reporter.reportMessage(4, "KLF2 - Look block outside the frame file\n");
    return false;
  }
  reporter.reportMessage(2, "KLF2 - Extracted KOVARAW LookLut block\n");
  reporter.reportMessage(2, "KLF2 - ColorSpace: " + textAt(block, LookBlock::kColorSpace) + "\n");
  reporter.reportMessage(2, "KLF2 - Custom 3D LutFileName: " + textAt(block, LookBlock::kLutFileName) + "\n");
  const uint32_t designOffset = u32At(block, LookBlock::kDesignOffset);
  const uint32_t designSize = u32At(block, LookBlock::kDesignSize);
  if (designOffset != kOutputNotSet && designSize != kOutputNotSet) {
    reporter.reportMessage(2, "KLF2 - Lut Design Data is set\n");
    std::vector<uint8_t> design;
    // The version takes bytes 4 and 5, low byte first, so at least 6 bytes are needed. Bytes 2 and
    // 1 give 2 + 256 = 258. Design data that cannot be read is reported, but the block still goes
    // to the core.
    if (designSize >= kDesignVersion + 2 && readFileRange(file, designOffset, designSize, design))
      reporter.reportMessage(2, "KLF2 - Reading Lut Design Data, Version " +
                                    std::to_string(design[kDesignVersion] | design[kDesignVersion + 1] << 8) + "\n");
    else
      reporter.reportMessage(4, "KLF2 - Lut design data outside the frame file\n");
    if (u32At(block, LookBlock::kLutDataOffset) != kOutputNotSet &&
        u32At(block, LookBlock::kLutDataSize) != kOutputNotSet)
      reporter.reportMessage(2, "KLF2 - Lut Data is set\n");
  }
  const int code = core.setMetaDataAtom(kLookLutAtomKey, block.data(), static_cast<unsigned>(block.size()));
  // A refusal by the core is reported but does not change the result: true means the block was
  // read whole, not that the core accepted it.
  if (code != 0)
    reporter.reportMessage(
        4, std::string("KLF2 - Setting cic KEY ") + kLookLutAtomKey + " " + std::to_string(code) + ".\n");
  if (core.hasUser3DLut()) reporter.reportMessage(2, "KLF2 - CIC has User 3D Lut\n");
  return true;
}

void SequenceOutputWriter::exportSequenceLooks(const std::string& base, const std::map<int, LookNameRecord>& names) {
  if (names.empty()) return;
  CameraImageCore::NoCamImageCore core(1, 3);
  // The map is ordered by frame index, so looks are exported in the order they appear. One core
  // serves them all, and its CDL parameters are set again for each record.
  for (const auto& [frameIndex, record] : names) {
    reporter.reportMessage(2, "\nKLF2 - Look in frame " + record.framePath + "\n");
    const OpenOutputFile file(std::fopen(record.framePath.c_str(), "rb"));
    // A frame that no longer opens is skipped and the remaining looks are still exported.
    if (!file) continue;
    KovaRawHeader holder;
    // This is a substring test, so ".kov" matches ".kovmd" paths too.
    if (containsText(record.framePath, ".kov") || containsText(record.framePath, ".kox")) {
      const ErrorValue result = readMetadataFromFile(holder, file.get());
      if (result.isError) reporter.reportMessage(4, result.message + "\n");
    } else if (containsText(record.framePath, ".dpx")) {
      bool found = false;
      RawConverterMetaData block{};
      std::string text;
      readMetadataFromDpxFile(holder, found, block, text, file.get());
    }
    const KovaRawMeta::KovaFileHeaderV3& header = holder.fileHeaderConst();
    // The core must have this frame's CDL values and look block before exportAll reads from it.
    for (const auto& [id, offset] : CdlParameters::kHeaderOffsets)
      core.setParameter(id, static_cast<double>(header.f32(offset)));
    if (record.hasLookFile) loadFrameLookBlock(file.get(), header, core);
    LookExports(reporter, settings, outputs).exportAll(base, record.lookName, &core);
  }
}

void SequenceOutputWriter::writeRenderSettingsFile(const std::string& base) {
  // Without any kept settings no file is written.
  if (rendererSettings.empty()) return;
  std::string text =
      "/* \n   Render settings file created by KOVAMetaExtract.\n"
      "   Settings apply at frame index INDEX (and beyond),i.e.\n"
      "   any subsequent entry denotes a change of render settings.\n"
      "   Total number of disjoint settings applied to this sequence: " +
      std::to_string(rendererSettings.size()) + "\n*/\n\n";
  for (const RenderSettingsRecord& record : rendererSettings) {
    text += "INDEX   :" + std::to_string(record.frameIndex) + "\n";
    // The block's texts are fixed-size arrays that may lack a terminator, so they are read through
    // fieldText.
    text += "Magic   :" + fieldText(record.block.name) + "\n";
    text += "Version :" + std::to_string(record.block.version) + "\n";
    text += "Id      :" + fieldText(record.block.creator) + "\n";
    text += "------------------\n" + record.text + "\n\n";
  }
  outputs.writeTextOutput(base + "_RenderSettings.txt", text, "txt");
}
