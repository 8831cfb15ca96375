#pragma once

#include <cstddef>
#include <string>

namespace Tobel {
template <class T>
class img;
}

namespace LMR {

// Writes the viewer's picture as a still: a 10-bit DPX carrying the
// snapshot record, or a JPEG. A file appears under its name only once it is
// complete: a failed write leaves nothing behind and a file of that name
// stays as it was. Failures are thrown as ErrorValue.
class ViewerSnapshots {
 public:
  static constexpr const char* kRecordChunkName = "KOVA.KORINMETADATA";
  static constexpr size_t kRecordSize = 232;
  static constexpr size_t kTextFieldSize = 32;
  // The settings key that picks the file type, its two values and the one
  // taken while the key is unset.
  static constexpr const char* kTypeKey = "ViewerSnapshots.Type";
  static constexpr const char* kDpxType = "DPX 10 Bit";
  static constexpr const char* kJpegType = "JPEG";
  static constexpr const char* kDefaultType = kDpxType;

  // The record: version 1, the creator "LMR" and the four text fields, each
  // zero-terminated and zero-filled.
  static std::string makeRecord(const std::string& lookName, const std::string& exposureIndex,
                                const std::string& whiteBalance, const std::string& displayMode);
  // The longest head of the text that fits a field with its terminating
  // zero, never ending inside a UTF-8 character.
  static std::string fitToField(const std::string& text);

  // What the pixels of a snapshot are, for the DPX header: the camera's log
  // encoding, or a display picture in Rec. 709 video or in another target.
  enum class Picture { CameraLog, Rec709Video, OtherDisplay };

  static void writeDpx(const Tobel::img<unsigned short>& image, const std::string& path, const std::string& record,
                       Picture picture);
  // Quality 100.
  static void writeJpeg(const Tobel::img<unsigned short>& image, const std::string& path);
};

}  // namespace LMR
