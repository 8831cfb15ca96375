/*
 * Writes one image to a DPX file together with its metadata and user-data chunks. write wraps
 * writeFile, so errors that are returned or thrown as ErrorValue or std::exception are reported
 * and come back as an ErrorValue. writeFile opens the file, sets the metadata, adds the raw-header
 * chunks and then the caller's chunks, and has writeImage pick the pixel writer before it closes
 * the file. The setters for conversion, options and metadata must run before write, which reads
 * their results.
 */
#include "fileio/VendiImgWriteOpDpx.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include <boost/shared_ptr.hpp>

#include "base/ByteOrder.h"
#include "fileio/CDPX.h"
#include "fileio/RawLookAtomBuilder.h"
#include "metadata/MetaDatumMap.h"
#include "tobel/img.h"

namespace Tobel {

namespace {

constexpr int kRendererCreatorSize = 100;
constexpr uint32_t kRendererVersion = 1;
constexpr uint32_t kLookLutMode3d = 2;

// Line pointers of the first planes, freed with the object.
struct PlaneLines {
  std::vector<std::unique_ptr<unsigned short*[]>> lines;
  const uint16_t* const* operator[](size_t i) const { return lines[i].get(); }
};

PlaneLines linesOf(const img<unsigned short>& image, int32_t planes) {
  PlaneLines out;
  // The image is indexed without a check here, so planes must not exceed its plane count;
  // channelCount keeps to that.
  for (int32_t c = 0; c < planes; ++c) out.lines.push_back(image[c].getLinePointers());
  return out;
}

}  // namespace

VendiImgWriteOpDpx::VendiImgWriteOpDpx(const Image* image)
    : VendiImgWriteOpDpx(image, nullptr, ImageMetaData::userDataSize()) {}

VendiImgWriteOpDpx::VendiImgWriteOpDpx(const Image* image, MemBlockFileAccessor* accessor)
    : VendiImgWriteOpDpx(image, accessor, ImageMetaData::userDataSize()) {}

VendiImgWriteOpDpx::VendiImgWriteOpDpx(const Image* image, uint64_t userDataSize)
    : VendiImgWriteOpDpx(image, nullptr, userDataSize) {}

// The other constructors end here. The true passed to the base makes setMetaData keep a raw
// header, and a user-data size above kMaxUserDataSize is cut to that value.
VendiImgWriteOpDpx::VendiImgWriteOpDpx(const Image* image, MemBlockFileAccessor* accessor, uint64_t userDataSize)
    : VendiImgWriteOp(image, accessor, true),
      ErrorObject(0, "VendiImgWriteOpDpx"),
      userDataSize(std::min(userDataSize, kMaxUserDataSize)) {}

VendiImgWriteOpDpx::~VendiImgWriteOpDpx() = default;

std::string VendiImgWriteOpDpx::getFormatName() const {
  if (bitDepth == 10) return "dpx_10bit";
  // The component order shows in the name for 16 bits only; 10-bit files have one name.
  if (bitDepth == 16) return componentOrder == 2 ? "dpx_16bit_bgr" : "dpx_16bit";
  return "dpx";
}

void VendiImgWriteOpDpx::setConversion(int32_t shift, const uint16_t* red, const uint16_t* green,
                                       const uint16_t* blue, const int16_t* fourth) {
  bitShift = shift;
  // The tables are kept as pointers and not copied, so they must stay alive until write has
  // returned. The shift is checked later, in writeFile.
  redTable = red, greenTable = green, blueTable = blue, fourthTable = fourth;
}

void VendiImgWriteOpDpx::setOptions(const MetaDatumMap& metaData) {
  // A map without settings switches the look off, while an entry that is present but empty leaves
  // the current settings as they are.
  if (metaData.count("RawConverterSettings") == 0) {
    settings.disableLook();
    return;
  }
  const MetaDatum& held = metaData.find("RawConverterSettings");
  if (held.empty()) return;
  const auto given = held.valueAs<boost::shared_ptr<KovaRawMeta::RawConverterSettings>>();
  if (given) settings = *given;
}

ErrorValue VendiImgWriteOpDpx::write(const std::string& path) {
  // An ErrorValue thrown below keeps its own message. For a std::exception the caller gets a
  // general message with the path instead.
  try {
    ErrorValue result = writeFile(path);
    if (result.isError) reportError("write: %s", result.message.c_str());
    return result;
  } catch (const ErrorValue& error) {
    reportError("write: %s", error.message.c_str());
    return error;
  } catch (const std::exception&) {
    reportError("write: Unexpected exception caught (file '%s').", path.c_str());
    return ErrorValue("Unexpected excpetion while writing file '%s'.", path.c_str());
  }
}

ErrorValue VendiImgWriteOpDpx::writeFile(const std::string& givenPath) {
  const std::string path = makeFileName(givenPath);
  printDebug("write: Writing DPX file '%s'.", path.c_str());
  // Made anew for each call, so chunks of one file do not carry over into the next.
  CDPX dpx(userDataSize);
  ErrorValue result = dpx.Open(accessor, path, "wb");
  if (result.isError) return result.append("Failed to open file '%s'.", path.c_str());
  if (bitShift != 0 && bitShift != 6)
    return ErrorValue("Bitshift up of %ld bits not valid for U16 images.", static_cast<long>(bitShift));
  // Only shifts of 0 and 6 get past the check above, so these two modes cover every case.
  const int32_t convMode = bitShift == 0 ? 100 : 102;
  const ImageMetaData& m = imageMetaData;
  dpx.setImageMetaData(DpxMetaData(transferType, m.getTimecode(), m.getFrameRate(), m.getTimecodeBcd(), m.getUserBits(),
                                   m.getKeycode(), m.getKeycodeType(), m.getKeycodeFormat(), m.getKeycodeStatus(),
                                   m.getProjectName(), m.getReelName(), creatorName(), m.getSequencePosition(),
                                   m.getSequenceLength()));
  // The converter settings travel with the raw header: without one, neither they nor the look
  // chunks are written.
  if (rawHeader) {
    result = addRawChunks(dpx);
    if (result.isError) return result;
  }
  result = addCallerChunks(dpx);
  if (result.isError) return result;
  result = writeImage(dpx, path, convMode);
  if (result.isError) return result;
  return dpx.Close();
}

ErrorValue VendiImgWriteOpDpx::addRawChunks(CDPX& dpx) {
  const bool look = settings.isLookEnabled();
  // Each write applies the settings to its own copy, so every file gets the same chunks.
  KovaRawMeta::KovaFileHeaderV3 header = *rawHeader;
  if (look) settings.applyToFileHeader(header, false);
  // With the look on, this chunk holds the header as changed by the settings, not as it was
  // received.
  if (!dpx.addUserDataChunk("KOVA.RAWMETADATAV3", header.bytes, sizeof header.bytes))
    return ErrorValue("Could not add KovaFileHeaderV3 to DPX user generated data");
  // Without the look, the header chunk is unchanged and nothing else is needed.
  if (!look) return ErrorValue();
  const std::vector<uint8_t> payload = rendererPayload();
  if (!dpx.addUserDataChunk("KOVA.RAWRENDERER", payload.data(), payload.size()))
    return ErrorValue("Could not add Kova Raw Converter Settings to DPX user generated data");
  // The received header is added under its own name only when the settings changed at least one
  // byte; otherwise the first chunk already holds the same data.
  if (std::memcmp(header.bytes, rawHeader->bytes, sizeof header.bytes) != 0 &&
      !dpx.addUserDataChunk("KOVA.RAWMETADATAV3.ORIGINAL", rawHeader->bytes, sizeof rawHeader->bytes))
    return ErrorValue("Could not add KovaFileHeaderV3 to DPX user generated data");
  // Read from the changed copy, so the settings can decide whether a LUT chunk follows.
  if (header.u32(KovaRawMeta::HeaderField::kLookLutMode) != kLookLutMode3d) return ErrorValue();
  std::vector<uint8_t> atom;
  ErrorValue result = WriteOpQt(header, atom);
  if (result.isError) return result;
  // An empty atom without an error means there is nothing to add, and the write goes on.
  if (!atom.empty() && !dpx.addUserDataChunk("KOVA.KOVARAW3DLUT", atom.data(), atom.size()))
    return ErrorValue("Could not add KovaRaw3dLut chunk to DPX user generated data");
  return ErrorValue();
}

// Only fills the vector; adding the result to the file is left to addRawChunks.
ErrorValue VendiImgWriteOpDpx::WriteOpQt(const KovaRawMeta::KovaFileHeaderV3& header,
                                         std::vector<uint8_t>& atom) const {
  return RawLookAtomBuilder(header, settings).build(atom);
}

std::vector<uint8_t> VendiImgWriteOpDpx::rendererPayload() const {
  // The layout is a 4-byte little-endian version, a creator field of 100 bytes and, from byte 104,
  // the settings text up to the end of the chunk. The zero fill pads a short creator.
  std::vector<uint8_t> payload(4 + kRendererCreatorSize, 0);
  Kova::storeLittle32(payload.data(), kRendererVersion);
  // Cut to 99 characters so that at least one zero byte ends the field; "abc" is followed by 97
  // zeros.
  const std::string creator = creatorName().substr(0, kRendererCreatorSize - 1);
  std::memcpy(payload.data() + 4, creator.data(), creator.size());
  const std::string text = settings.rendererText();
  payload.insert(payload.end(), text.begin(), text.end());
  return payload;
}

ErrorValue VendiImgWriteOpDpx::addCallerChunks(CDPX& dpx) {
  // The map hands out chunks in order of their names, not in the order they were set, and the
  // first one refused ends the write.
  for (const auto& [name, bytes] : chunks)
    if (!dpx.addUserDataChunk(name, bytes.data(), bytes.size()))
      return ErrorValue("Could not add chunk '%s' to DPX user generated data", name.c_str());
  return ErrorValue();
}

ErrorValue VendiImgWriteOpDpx::writeImage(CDPX& dpx, const std::string& path, int32_t convMode) {
  const int32_t channels = channelCount();
  const int height = image && image->dc() > 0 ? image->dy() : 0;
  const int width = image && image->dc() > 0 ? image->dx() : 0;
  // The fourth table has signed entries; the cast fits it into the array without changing its
  // bits.
  const uint16_t* tableArray[4] = {redTable, greenTable, blueTable, reinterpret_cast<const uint16_t*>(fourthTable)};
  const CDPX::Tables tables = tableArray;
  // A success passes through unchanged, and an error gets the path appended; the flag merely picks
  // the wording with or without a full stop.
  auto failed = [&](ErrorValue result, bool fullStop) {
    return result.isError ? result.append(fullStop ? "Failed to write file '%s'." : "Failed to write file '%s'",
                                          path.c_str())
                          : result;
  };
  // Reached after the supported depths have been tried. 16 bits with a shift of 6 gets the first
  // message, 12 bits without a shift the second.
  auto unsupportedDepth = [&]() {
    if (bitShift != 0) return ErrorValue("Failed to write file '%s' (bit shift must be 0 for 16bit DPX).", path.c_str());
    return ErrorValue("Failed to write file '%s' (unsupported DPX bit depth %ld).", path.c_str(),
                      static_cast<long>(bitDepth));
  };
  // A missing image has 0 channels and is turned away here, before it is dereferenced below. A
  // channel limit counts too: 4 planes limited to 3 are written as RGB.
  if (channels != 1 && channels != 3 && channels != 4)
    return ErrorValue("Failed to write file '%s' (unsupported number of channels for DPX).", path.c_str());
  // Must live until the chosen writer returns, since the writers receive pointers into it.
  const PlaneLines p = linesOf(*image, channels);
  if (channels == 1) {
    if (bitDepth == 10) return failed(dpx.WriteDPX10BitLuma(p[0], height, width, byteOrder, convMode, tables), true);
    if (bitDepth == 16) return failed(dpx.WriteDPX16BitLuma(p[0], height, width, byteOrder, tables), true);
    return ErrorValue("Failed to write file '%s' (unsupported bit depth (%d bit)).", path.c_str(), bitDepth);
  }
  if (channels == 3) {
    if (bitDepth == 10)
      return failed(dpx.WriteDPX10BitRGB(p[0], p[1], p[2], height, width, byteOrder, convMode, tables), true);
    if (bitDepth == 16 && bitShift == 0)
      return failed(dpx.WriteDPX16BitRGB(p[0], p[1], p[2], height, width, byteOrder, componentOrder, tables), true);
    return unsupportedDepth();
  }
  // Both options claim the fourth plane in their own way, so the pair is refused before either
  // branch is tried.
  if (lustreFormat && matteElement) return ErrorValue("Cannot write Lustre format with 1bit mask in second image element.");
  // Comes before the depth tests, so this 10-bit writer is used whatever bitDepth says.
  if (lustreFormat)
    return failed(dpx.WriteDPX10BitRGBConvM4(p[0], p[1], p[2], p[3], height, width, byteOrder, convMode, convM4, tables),
                  true);
  if (matteElement) {
    if (bitDepth == 10)
      return failed(dpx.WriteDPX10BitRGBAndMatte(p[0], p[1], p[2], p[3], height, width, byteOrder, convMode, tables),
                    true);
    if (bitDepth == 16 && bitShift == 0)
      return failed(
          dpx.WriteDPX16BitRGBAndMatte(p[0], p[1], p[2], p[3], height, width, byteOrder, componentOrder, tables), true);
    return unsupportedDepth();
  }
  // With neither option set, the fourth plane is written as alpha; the component order plays no
  // part in these two calls.
  if (bitDepth == 10)
    return failed(dpx.WriteDPX10BitRGBA(p[0], p[1], p[2], p[3], height, width, byteOrder, convMode, tables), false);
  if (bitDepth == 16 && bitShift == 0)
    return failed(dpx.WriteDPX16BitRGBA(p[0], p[1], p[2], p[3], height, width, byteOrder, tables), false);
  return unsupportedDepth();
}

}  // namespace Tobel
