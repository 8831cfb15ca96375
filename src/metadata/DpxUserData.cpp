/*
 * Finds the user data of a DPX file and hands its chunks to a visitor. open() must come first: it
 * reads the identification and, for a known layout, sets the area window that walkChunks() steps
 * through. Errors travel as return values.
 */
#include "metadata/DpxUserData.h"

#include <cstring>

#include "base/ByteOrder.h"

namespace {

constexpr const char* kSingleBlockId = "KOVAMETADATAV3";
constexpr const char* kChunkLayoutId = "MULTICHUNK USER DATA V1";
constexpr int64_t kUserDataSizeField = 32;

}  // namespace

// memchr is bounded by width, so a field that fills its whole width needs no terminator.
std::string fieldText(const char* field, size_t width) {
  const void* nul = std::memchr(field, '\0', width);
  return std::string(field, nul == nullptr ? width : static_cast<size_t>(static_cast<const char*>(nul) - field));
}

// The area starts as an empty window and stays so until readArea() succeeds. It is built from
// m_file, which is declared before it and so is ready.
DpxUserData::DpxUserData(std::FILE* file) : m_file(file), m_area(m_file, 0, 0) {}

bool DpxUserData::isSingleBlock() const { return m_identification == kSingleBlockId; }

bool DpxUserData::isChunkLayout() const { return m_identification == kChunkLayoutId; }

ErrorValue DpxUserData::open() {
  char identification[kIdentificationSize];
  if (!m_file.seek(kStart) || !m_file.read(identification, sizeof identification))
    return ErrorValue("Unable to read identifier");
  m_identification = fieldText(identification, sizeof identification);
  // An unknown identification is no error, so callers must ask isSingleBlock() or isChunkLayout()
  // before using the area.
  if (!isSingleBlock() && !isChunkLayout()) return ErrorValue();
  return readArea();
}

// The magic tells the byte order of the header's numbers: "SDPX" most
// significant byte first, "XPDS" least significant first. An unset size
// (all bits) lets the area run to the end of the file.
ErrorValue DpxUserData::readArea() {
  uint8_t magic[4];
  uint8_t size[4];
  if (!m_file.seek(0) || !m_file.read(magic, 4) || !m_file.seek(kUserDataSizeField) || !m_file.read(size, 4))
    return ErrorValue("Not a DPX file?");
  uint32_t areaSize;
  if (std::memcmp(magic, "SDPX", 4) == 0) {
    areaSize = Kova::loadBig32(size);
  } else if (std::memcmp(magic, "XPDS", 4) == 0) {
    areaSize = Kova::loadLittle32(size);
  } else {
    return ErrorValue("Not a DPX file?");
  }
  if (areaSize < kIdentificationSize)
    return ErrorValue("Error in readMetadataFromDpxFile. The user data size %u cannot hold the identifier.", areaSize);
  // Added in 64 bits, so a large declared size cannot wrap. A size of 1000 ends the area at byte
  // 3048.
  const int64_t end = areaSize == 0xFFFFFFFFu ? m_file.end() : kStart + int64_t{areaSize};
  m_cut = end > m_file.end();
  m_area = BoundedStream(m_file, kStart, end);
  return ErrorValue();
}

ErrorValue DpxUserData::walkChunks(const ChunkVisitor& visit) {
  ErrorValue result;
  // A chunk that does not fit ends the walk; an earlier error stays the result.
  auto stop = [&result](const ErrorValue& error) { return result.isError ? result : error; };
  // The first chunk starts at 2048 + 32 = 2080.
  int64_t at = kStart + kIdentificationSize;
  for (;;) {
    uint8_t head[kChunkHeadSize];
    // Too little room for another size word ends the chunks normally, unless the file itself was
    // cut short.
    if (m_area.end() - at < 4) {
      if (m_cut) return stop(ErrorValue("Error in readMetadataFromDpxFile. The file ends inside its user data."));
      return result;
    }
    m_area.seek(at);
    m_area.read(head, 4);
    const uint32_t size = Kova::loadBig32(head);
    if (size == 0) return result;
    // A size below the head's 40 bytes would give a payload that ends before it starts; refusing
    // it also means at always moves forward.
    if (size < kChunkHeadSize)
      return stop(ErrorValue("Error in readMetadataFromDpxFile. The chunk at byte %lld has a size of %u bytes.",
                             static_cast<long long>(at), size));
    if (size > m_area.end() - at || !m_area.read(head + 4, kChunkHeadSize - 4))
      return stop(ErrorValue("Error in readMetadataFromDpxFile. The chunk at byte %lld of %u bytes runs past the %s.",
                             static_cast<long long>(at), size, m_cut ? "end of the file" : "user data"));
    // For a chunk of 100 bytes at 2080 the payload spans 2120 to 2180, and the next chunk starts
    // at 2180.
    BoundedStream payload(m_area, at + kChunkHeadSize, at + size);
    const ErrorValue chunk = visit(fieldText(reinterpret_cast<const char*>(head + 8), 32), payload);
    // A visitor's error does not end the walk; the first one is kept while later chunks are still
    // visited.
    if (chunk.isError && !result.isError) result = chunk;
    at += size;
  }
}
