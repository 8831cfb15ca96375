/*
 * Writes a viewer picture as a DPX or JPEG file and packs the look settings into a fixed-size
 * record for the DPX. Both writers set up an image operation and hand it to writeComplete, which
 * writes into a temporary folder and then renames, so that a failed write leaves the file at the
 * target as it was. makeRecord produces the bytes that writeDpx stores as user data. Errors are
 * thrown as ErrorValue, and no state is kept between calls.
 */
#include "app/ViewerSnapshots.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/ErrorValue.h"
#include "fileio/VendiImgWriteOpDpx.h"
#include "fileio/VendiImgWriteOpJpeg.h"

namespace LMR {

namespace {

namespace fs = std::filesystem;

constexpr size_t kCreatorOffset = 4;
constexpr size_t kLookNameOffset = 104;
constexpr int32_t kDpxBitDepth = 10;
// The 16 bits of a sample less the 10 written: a change of the bit depth has to change this too.
constexpr int32_t kDpxBitShift = 6;

// A folder of its own beside the target, removed with everything in it when
// the write is over.
class PartialFolder {
 public:
  explicit PartialFolder(const fs::path& target) {
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // mkdtemp needs the six X at the end and overwrites them, so pattern holds the real name
    // afterwards. The folder sits beside the target because a rename cannot cross file systems.
    std::string pattern = (parent / ".lumora-snapshot-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw ErrorValue("Could not prepare writing '%s': %s", target.string().c_str(), std::strerror(errno));
    folder = pattern;
  }
  ~PartialFolder() {
    std::error_code ignored;
    // Uses the form with an error code, as an exception must not leave a destructor; a folder that
    // cannot be removed stays behind.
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
  // Lives until the function ends, so the folder outlasts the rename and is also cleared when the
  // write or the rename throws.
  const PartialFolder partial(target);
  const fs::path written = partial.folder / target.filename();
  // makeFileName has already settled the full name, and the rename below expects the file under
  // exactly that name.
  op.setAppendExtension(false);
  const ErrorValue result = op.write(written.string());
  if (result.isError) throw result;
  std::error_code error;
  fs::rename(written, target, error);
  if (error) throw ErrorValue("Could not write '%s': %s", target.string().c_str(), error.message().c_str());
}

// Steps back over UTF-8 continuation bytes (10xxxxxx) to the start of the character. In "aé",
// bytes 61 C3 A9, position 2 moves to 1, so a cut there keeps "a" and no half character.
size_t utf8CharacterStart(const std::string& text, size_t position) {
  while (position > 0 && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) --position;
  return position;
}

}  // namespace

std::string ViewerSnapshots::fitToField(const std::string& text) {
  // One byte is held back, so that even the longest text is followed by a zero within its field.
  const size_t limit = kTextFieldSize - 1;
  if (text.size() <= limit) return text;
  return text.substr(0, utf8CharacterStart(text, limit));
}

std::string ViewerSnapshots::makeRecord(const std::string& lookName, const std::string& exposureIndex,
                                        const std::string& whiteBalance, const std::string& displayMode) {
  std::string record(kRecordSize, '\0');
  record[0] = 1;
  // Three bytes without the terminator, at 4 to 6; the record is zero-filled already.
  std::memcpy(&record[kCreatorOffset], "LMR", 3);
  const std::string* fields[] = {&lookName, &exposureIndex, &whiteBalance, &displayMode};
  size_t offset = kLookNameOffset;
  for (const std::string* field : fields) {
    const std::string fitted = fitToField(*field);
    // Replaces as many bytes as it inserts, so the record keeps its length. This needs kRecordSize
    // to be at least kLookNameOffset plus four times kTextFieldSize.
    record.replace(offset, fitted.size(), fitted);
    offset += kTextFieldSize;
  }
  return record;
}

void ViewerSnapshots::writeDpx(const Tobel::img<unsigned short>& image, const std::string& path,
                               const std::string& record, Picture picture) {
  Tobel::VendiImgWriteOpDpx op(&image);
  op.setTransferType(transferTypeOf(picture));
  const ErrorValue added = op.setUserDataChunk(kRecordChunkName, record.data(), record.size());
  if (added.isError) throw added;
  op.setBitDepth(kDpxBitDepth);
  op.setConversion(kDpxBitShift, nullptr, nullptr, nullptr, nullptr);
  writeComplete(op, path);
}

void ViewerSnapshots::writeJpeg(const Tobel::img<unsigned short>& image, const std::string& path) {
  Tobel::VendiImgWriteOpJpeg op(&image);
  writeComplete(op, path);
}

}  // namespace LMR
