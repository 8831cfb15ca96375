/*
 * Finds where frames start and reads the two atoms of each: the icpf header at the frame's offset,
 * and the admd atom that begins where the icpf atom ends. The admd content lands in a record whose
 * word 12 carries the camera's frame number and flag bits, which checkFrameNumber and
 * dumpFrameNumberFlags take apart. Damaged frames are reported rather than thrown, so a caller can
 * go on to the next one. The metadata version comes from the static keys or from a forced value,
 * depending on the camera model.
 */
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/LogFrontEnds.h"
#include "clips/qtmeta/QtFrameAtoms.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "metadata/DynamicMetadataRecord.h"

namespace {

constexpr const char* kVersionKey = "com.kova.camera.DynamicMetadataVersion";
// The lower 28 bits of word 12 are the frame number and the upper four are flags: 0x2000000A is
// frame 10 with bit 29 set.
constexpr uint32_t kFrameNumberMask = 0x0FFFFFFF;
// What a word still holds when nothing was read over the 0xFF fill of readFrameAtoms.
constexpr uint32_t kUnreadWord = 0xFFFFFFFF;
constexpr uint64_t kFrameScanStep = 16;

bool isFrameStart(const FrameAtomHeader& header) {
  uint32_t size;
  std::memcpy(&size, header.data(), 4);
  return size != 0 && std::memcmp(header.data() + 4, "icpf", 4) == 0;
}

uint32_t sizeWord(const FrameAtomHeader& header) {
  uint32_t size;
  std::memcpy(&size, header.data(), 4);
  return size;
}

// The leading decimal number of a key text, 0 when it has none.
long leadingNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

// Takes the offset from the sample tables when they can be read, and otherwise searches the file
// itself, trying offset 0 first. The index is sorted by frame number, so its first entry is the
// earliest frame.
int64_t QuicktimeUtil::findFirstFrameOffset() {
  FrameIndex index;
  if (buildFrameIndex(index) && !index.empty()) return static_cast<int64_t>(index.begin()->second);
  FrameAtomHeader header;
  if (fseeko(file, 0, SEEK_SET) != 0) {
    report(4, "Cannot seek to first frame offset at pos: 0\n");
    return -1;
  }
  if (loadIcpfAtomHeader(file, header.data()) != 0) return -2;
  if (isFrameStart(header)) return 0;
  // The index is missing or empty: look for a frame start every 16 bytes.
  uint64_t position = 0;
  if (fseeko(file, 0, SEEK_SET) != 0) return -1;
  for (;;) {
    // This also ends a search that finds nothing: once no full header can be read, the result is
    // -2.
    if (loadIcpfAtomHeader(file, header.data()) != 0) return -2;
    if (isFrameStart(header)) break;
    position += kFrameScanStep;
    // Seeks to an absolute position because the header read has moved the file on. A frame at byte
    // 48 is found at the fourth try, after 0, 16 and 32.
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) {
      report(4, "Cannot seek to frame offset at pos: " + std::to_string(position) + "\n");
      return -1;
    }
  }
  report(1, "First frame offset : " + std::to_string(position) + "\n");
  return static_cast<int64_t>(position);
}

void QuicktimeUtil::readFrameAtoms(uint32_t n, uint64_t p, FrameAtomHeader& header, DynamicMetadataRecord& record,
                                   int& status) {
  // The caller reuses both buffers from frame to frame. Without the fill, a failed read would
  // leave the previous frame's data looking like this frame's.
  header.fill(0xFF);
  std::memset(record.bytes, 0xFF, DynamicMetadataRecord::kSize);
  const std::string frame = std::to_string(n);
  if (fseeko(file, static_cast<off_t>(p), SEEK_SET) != 0) {
    report(3, "Error frame " + frame + " Cannot seek to pos: " + std::to_string(p) + "\n");
  } else {
    status = loadIcpfAtomHeader(file, header.data());
    if (status != 0)
      report(4, "Error frame " + frame + " Cannot get icpf header: " + std::to_string(p) + "\n");
    else if (std::memcmp(header.data() + 4, "icpf", 4) != 0)
      report(4, "Gap Frame " + frame + " Wrong atom type at pos : " + std::to_string(p) + "\n");
    else if (sizeWord(header) == 0)
      report(4, "Inval Frame " + frame + " Wrong atom size at pos: " + std::to_string(p) + "\n");
  }
  // For p = 1000 and a size of 5000 the admd atom is expected at 6000. The sum is 64 bits wide, so
  // offsets beyond 4 GiB do not wrap.
  const uint64_t q = p + sizeWord(header);
  const std::string at = std::to_string(q);
  // From here on status tells only how the admd atom fared; trouble with the icpf header has been
  // reported above.
  status = fseeko(file, static_cast<off_t>(q), SEEK_SET);
  if (status != 0) {
    report(4, "Error Frame " + frame + " Cannot seek to admd atom at pos: " + at + "\n");
    return;
  }
  uint32_t words[DynamicMetadataRecord::kSize / 4];
  // The loader works on 32-bit words while the record is bytes. Copying the fill in first keeps
  // words that the loader does not write recognisable as unread.
  std::memcpy(words, record.bytes, sizeof words);
  status = loadAdmdAtom(file, words);
  std::memcpy(record.bytes, words, sizeof words);
  // The atom's own header could not be read (the file ends there): that is a
  // failed read, not a record whose words are all unset.
  if (status == 0 && record.word(0) == kUnreadWord) {
    // The loader returned 0 here, so without the changed status a record of mere fill would pass
    // as read.
    std::memset(record.bytes, 0, 4);
    status = -2;
  }
  if (status != 0) {
    // Three outcomes are kept apart: a failed read, a good read without metadata, which leaves
    // status at 0, and a usable record, whose flags are dumped when verbose is set.
    report(4, "Error Frame " + frame + " Cannot get admd atom at pos: " + at + "\n");
  } else if (!record.present()) {
    report(3, std::string(isKorinOrVestaTiko() ? "Frame w/o dynamic metadata. " : "Invalid frame (no dynamic metadata). ") +
                  frame + " admd atom size is 0 at pos: " + at + "\n");
  } else if (verbose) {
    dumpFrameNumberFlags(record.word(12));
  }
}

// A mismatch leaves previous as it was: after 10, a second 10 is reported and a following 11 is
// accepted again.
bool QuicktimeUtil::checkFrameNumber(const DynamicMetadataRecord& record, uint32_t n, uint64_t atomOffset,
                                     uint32_t& previous) {
  const uint32_t number = record.word(12) & kFrameNumberMask;
  if (previous == 0 || number == previous + 1) {
    previous = number;
    return false;
  }
  report(4, "Ghost Frame " + std::to_string(n) + " in admd atom at offset " + std::to_string(atomOffset) +
                ": wrong frame number: expected " + std::to_string(previous + 1) + ", but saw " +
                std::to_string(number) + "\n");
  return true;
}

// For the KORIN and VESTA Tiko a forced version is ignored and the key is required. For other
// cameras a forced version wins over the key, and a missing key counts as version 1.
int QuicktimeUtil::getDynamicMetadataVersion() const {
  std::string text;
  const bool present = getKeyText(kVersionKey, text);
  const long value = present ? leadingNumber(text) : 0;
  if (isKorinOrVestaTiko()) {
    if (!present) {
      logError("KORIN or VESTA Tiko: Missing metadata version");
      return 0;
    }
    // The key is read as decimal text, so "65536" gives 0x10000. Both accepted values map to
    // version 1.
    if (value == 0x10000 || value == 3) return 1;
    logError("KORIN or VESTA Tiko: Unknown metadata version %08x", static_cast<unsigned>(value));
    return 0;
  }
  if (forcedMetadataVersion >= 0) {
    if (forcedMetadataVersion >= 1 && forcedMetadataVersion <= 3) return forcedMetadataVersion;
    logError("Invalid forced metadata version %d", forcedMetadataVersion);
    return 0;
  }
  if (!present) return 1;
  if (value >= 1 && value <= 3) return static_cast<int>(value);
  logError("Unknown metadata version %s", text.c_str());
  return 0;
}

// For example, 0xA0000005 gives number 5 with PREREC and RUN, from bits 29 and 31.
void QuicktimeUtil::dumpFrameNumberFlags(uint32_t frameWord) {
  std::ostringstream text;
  text << "FrameNum exploit. NUM: " << (frameWord & kFrameNumberMask);
  if (frameWord & (1u << 28)) text << ", RESERVED BIT 28 SET?";
  if (frameWord & (1u << 29)) text << ", PREREC";
  if (frameWord & (1u << 30)) text << ", VIEWRECMON";
  // The unsigned 1u matters here, since bit 31 is the sign bit of a 32-bit int.
  if (frameWord & (1u << 31)) text << ", RUN ";
  text << "\n";
  report(1, text.str());
}
