/*
 * Reads two kinds of atom at the current file position, converting big-endian sizes to host order
 * and returning -2 on a failed payload read.
 */
#include "clips/qtmeta/QtFrameAtoms.h"

#include "clips/qtmeta/BigEndian.h"

#include <cstring>

namespace {

constexpr size_t kAdmdRecordSize = 268;

}  // namespace

int loadIcpfAtomHeader(FILE* file, unsigned char record[24]) {
  std::memset(record, 0, 24);
  if (std::fread(record, 24, 1, file) != 1) {
    std::printf("ERR: failed to read icpf atom (at file offset %ld)\n",
                static_cast<long>(static_cast<uint32_t>(std::ftell(file))));
    return -2;
  }
  const uint32_t size = readBigEndian32(record);
  std::memcpy(record, &size, 4);
  return 0;
}

int loadAdmdAtom(FILE* file, uint32_t record[67]) {
  auto* bytes = reinterpret_cast<unsigned char*>(record);
  unsigned char header[8];
  if (std::fread(header, 8, 1, file) != 1) return 0;
  const uint32_t size = readBigEndian32(header);
  record[0] = size;
  std::memcpy(&record[1], header + 4, 4);
  // A wrong type or size counts as no atom, not as an error. The upper limit keeps the payload
  // inside the record.
  if (std::memcmp(header + 4, "admd", 4) != 0 || size < 1 || size > kAdmdRecordSize) {
    record[0] = 0;
    return 0;
  }
  std::memset(bytes + 8, 0xFF, kAdmdRecordSize - 8);
  // An atom of 8 bytes or less has no payload to read.
  if (size <= 8 || std::fread(bytes + 8, size - 8, 1, file) != 1) {
    std::printf("ERR: failed to read admd atom info\n");
    record[0] = 0;
    return -2;
  }
  // A 20-byte atom has (20 - 12) / 4 = 2 words to convert; bytes 8 to 11 keep file order.
  for (uint32_t i = 0; i < (size >= 12 ? (size - 12) / 4 : 0); ++i) record[3 + i] = readBigEndian32(&record[3 + i]);
  return 0;
}
