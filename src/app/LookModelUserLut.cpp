// Handing the user 3D LUT to the core and keeping its name within the look
// file's field.
#include <string_view>

#include "app/LookModel.h"
#include "base/ErrorValue.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"

namespace LMR {

namespace {

constexpr unsigned kNameField = CameraImageCore::Kova2LookFile::kNameField;

// At most `bytes` bytes of text, never ending inside a UTF-8 sequence.
std::string utf8Prefix(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// The name cut so that it and its terminating zero fit the field, keeping a
// ".lut" or ".cube" extension.
std::string shortenedLutName(const std::string& name) {
  std::string_view view(name);
  for (std::string_view extension : {std::string_view(".lut"), std::string_view(".cube")}) {
    if (view.ends_with(extension)) {
      const size_t keep = kNameField - 2 - extension.size();
      return utf8Prefix(name, keep) + std::string(extension);
    }
  }
  return utf8Prefix(name, kNameField - 4);
}

}  // namespace

void LookModel::applyUserLutToCore() {
  if (mLut3d.m_size != kLutSize) {
    throw ErrorValue("The LUT has to have %d interpolation points in each color!", kLutSize);
  }
  const size_t points = static_cast<size_t>(kLutSize) * kLutSize * kLutSize;
  std::vector<uint16_t> buffer(3 * points);
  for (size_t i = 0; i < points; ++i) {
    const RgbTriple<int>& p = mLut3d.m_data[i];
    buffer[3 * i] = static_cast<uint16_t>(p.r & 0xFFFF);
    buffer[3 * i + 1] = static_cast<uint16_t>(p.g & 0xFFFF);
    buffer[3 * i + 2] = static_cast<uint16_t>(p.b & 0xFFFF);
  }
  int code = mImageCore->setUser3DLut(CameraImageCore::NodeId::kLookLut, kLutSize, buffer.data(), 0,
                                      static_cast<int>(mLutMaxValue));
  if (code != 0) {
    throw ErrorValue("Error setting the user 3d Lut. Camera Image Core error code %d", code);
  }
  // The core keeps pointing at the new buffer's storage, which the move keeps.
  mUserLutBuffer = std::move(buffer);
  lut3dChanged();
}

void LookModel::storeLutNameInLookFile() {
  if (mUserLutName.empty()) return;
  try {
    std::string name = mUserLutName;
    if (name.size() + 1 > kNameField) {
      name = shortenedLutName(name);
      messageBoxRequested("The LUT name has been shortened to 64 characters for compatibility reasons.");
    }
    mImageCore->lookFile().setLutFileName(name.c_str(), static_cast<unsigned>(name.size() + 1));
  } catch (...) {
    messageBoxRequested("An error occurred while reading the lut.");
  }
}

void LookModel::replaceUserLutBuffer() {
  mUserLutBuffer.assign(3 * static_cast<size_t>(kLutSize) * kLutSize * kLutSize, 0);
}

}  // namespace LMR
