#include "app/viewer/ViewerSnapshots.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/ErrorValue.h"
#include "base/WriterTemporaries.h"
#include "fileio/VendiImgWriteOpDpx.h"
#include "fileio/VendiImgWriteOpJpeg.h"
#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace LMR {

namespace {

namespace fs = std::filesystem;

constexpr size_t kCreatorOffset = 4;
constexpr size_t kLookNameOffset = 104;
constexpr int32_t kDpxBitDepth = 10;
constexpr int32_t kDpxBitShift = 6;
constexpr int32_t kJpegBitDepth = 8;

constexpr std::string_view kPartialPrefix = ".lumora-snapshot-";

fs::path parentOf(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

// A folder of its own beside the target, removed with everything in it when
// the write is over. One that a killed snapshot left is removed by the next
// complete snapshot into that folder.
class PartialFolder {
 public:
  explicit PartialFolder(const fs::path& target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      folder = parentOf(target) / WriterTemporaries::nextName(kPartialPrefix, "");
      if (::mkdir(folder.c_str(), 0700) == 0) return;
      if (errno != EEXIST) break;
    }
    throw ErrorValue("Could not prepare writing '%s': %s", target.string().c_str(), std::strerror(errno));
  }
  ~PartialFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  PartialFolder(const PartialFolder&) = delete;
  PartialFolder& operator=(const PartialFolder&) = delete;

  fs::path folder;
};

int32_t transferTypeOf(ViewerSnapshots::Picture picture) {
  switch (picture) {
    case ViewerSnapshots::Picture::CameraLog: return Tobel::VendiImgWriteOpDpx::kTransferByDepth;
    case ViewerSnapshots::Picture::Rec709Video: return Tobel::VendiImgWriteOpDpx::kTransferRec709;
    case ViewerSnapshots::Picture::OtherDisplay: break;
  }
  return Tobel::VendiImgWriteOpDpx::kTransferUserDefined;
}

// The file is written under its own name (the DPX header records it) in a
// folder beside the target, then moved over the target in one step.
void writeComplete(Tobel::VendiImgWriteOp& op, const std::string& path) {
  const fs::path target = op.makeFileName(path);
  if (!target.has_filename()) throw ErrorValue("No file name in '%s'.", path.c_str());
  const PartialFolder partial(target);
  const fs::path written = partial.folder / target.filename();
  op.setAppendExtension(false);
  const ErrorValue result = op.write(written.string());
  if (result.isError) throw result;
  std::error_code error;
  fs::rename(written, target, error);
  if (error) throw ErrorValue("Could not write '%s': %s", target.string().c_str(), error.message().c_str());
  WriterTemporaries::removeStale(parentOf(target).string(), kPartialPrefix, "", WriterTemporaries::Kind::Folder);
}

// The writers keep the top bits of each sample. Cut off there, every sample
// would lose half a code on average (and a bright one gain up to one), so
// the samples are first moved to the nearest code of the file's depth.
void roundToTopBits(const Tobel::img<unsigned short>& image, int32_t bits, Tobel::img<unsigned short>& rounded) {
  Kova::Memory::StandardMemAllocator allocator;
  throwOnError(rounded.tryAdjust(image.dc(), image.dy(), image.dx(), Tobel::Alignment(64, 16, 0, 8, 1), allocator));
  const uint32_t largest = (1u << bits) - 1;
  const int32_t shift = 16 - bits;
  for (int32_t c = 0; c < image.dc(); ++c) {
    for (int32_t y = 0; y < image.dy(); ++y) {
      const unsigned short* in = image[c].line(y);
      unsigned short* out = rounded[c].line(y);
      for (int32_t x = 0; x < image.dx(); ++x)
        out[x] = static_cast<unsigned short>((in[x] * largest + 32767) / 65535 << shift);
    }
  }
}

size_t utf8CharacterStart(const std::string& text, size_t position) {
  while (position > 0 && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) --position;
  return position;
}

}  // namespace

std::string ViewerSnapshots::fitToField(const std::string& text) {
  const size_t limit = kTextFieldSize - 1;
  if (text.size() <= limit) return text;
  return text.substr(0, utf8CharacterStart(text, limit));
}

std::string ViewerSnapshots::makeRecord(const std::string& lookName, const std::string& exposureIndex,
                                        const std::string& whiteBalance, const std::string& displayMode) {
  std::string record(kRecordSize, '\0');
  record[0] = 1;
  std::memcpy(&record[kCreatorOffset], "LMR", 3);
  const std::string* fields[] = {&lookName, &exposureIndex, &whiteBalance, &displayMode};
  size_t offset = kLookNameOffset;
  for (const std::string* field : fields) {
    const std::string fitted = fitToField(*field);
    record.replace(offset, fitted.size(), fitted);
    offset += kTextFieldSize;
  }
  return record;
}

void ViewerSnapshots::writeDpx(const Tobel::img<unsigned short>& image, const std::string& path,
                               const std::string& record, Picture picture) {
  Tobel::img<unsigned short> rounded;
  roundToTopBits(image, kDpxBitDepth, rounded);
  Tobel::VendiImgWriteOpDpx op(&rounded);
  op.setTransferType(transferTypeOf(picture));
  const ErrorValue added = op.setUserDataChunk(kRecordChunkName, record.data(), record.size());
  if (added.isError) throw added;
  op.setBitDepth(kDpxBitDepth);
  op.setConversion(kDpxBitShift, nullptr, nullptr, nullptr, nullptr);
  writeComplete(op, path);
}

void ViewerSnapshots::writeJpeg(const Tobel::img<unsigned short>& image, const std::string& path) {
  Tobel::img<unsigned short> rounded;
  roundToTopBits(image, kJpegBitDepth, rounded);
  Tobel::VendiImgWriteOpJpeg op(&rounded);
  writeComplete(op, path);
}

}  // namespace LMR
