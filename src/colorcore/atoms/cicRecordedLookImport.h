#pragma once
// The look a camera records with its clips, handed to a colour core: the
// "KOVLUT3D" block its frame header places in the clip's look data, laid
// out again as the core takes it, and the header's ten CDL values. The
// application and the batch both take a clip's look through here.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace CameraImageCore {

class Kova2ImageCore;

class RecordedLookImport {
 public:
  // A level (2 a note, 4 a fault) and the text, line end included.
  using Report = std::function<void(int level, const std::string& text)>;

  // What a header field holds when it is not set.
  static constexpr uint32_t kNotSet = 0xFFFFFFFFu;
  // The camera header's CDL values: the parameter each sets and its byte
  // offset in the header, in the order they are set.
  static const std::pair<int, int> kHeaderCdlOffsets[10];

  // Without a report the notes and faults go nowhere.
  explicit RecordedLookImport(Report report = {});

  // A frame header (its bytes, at least past its CDL values) and the block
  // it places at blockOffset and blockSize in the look data: "KLF2 - No
  // Look found" when it places none (either is kNotSet), else the block
  // (see applyLookBlock) and the header's ten CDL values go to the core,
  // each one the core refuses set to its default. True when the core took a
  // block.
  bool apply(const uint8_t* header, uint32_t blockOffset, uint32_t blockSize, const uint8_t* data, uint64_t dataSize,
             Kova2ImageCore& core) const;
  // The block at offset and size in the look data, with its video item
  // versioned, handed to the core. A block outside the data, under its
  // 192-byte head or with a video item outside it is refused with a report
  // and the core is not touched (false).
  bool applyLookBlock(const uint8_t* data, uint64_t dataSize, uint32_t offset, uint32_t size,
                      Kova2ImageCore& core) const;

 private:
  void report(int level, const std::string& text) const;

  Report mReport;
};

}  // namespace CameraImageCore
