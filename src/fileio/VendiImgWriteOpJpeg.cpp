/*
 * Saves an image as JPEG by handing the line pointers of its planes to a JpegFileWriter. write()
 * works out the target path, leaves the encoding to writeFile() and reports any failure besides
 * returning it. Quality and coding options take effect only if set before write(), because
 * writeFile() passes them on right after opening the file.
 */
#include "fileio/VendiImgWriteOpJpeg.h"

#include "fileio/FileAccessor.h"
#include "fileio/FileSystem.h"
#include "fileio/JpegFileWriter.h"
#include "fileio/MemBlockFileAccessor.h"
#include "tobel/img.h"

namespace Tobel {

VendiImgWriteOpJpeg::VendiImgWriteOpJpeg(const Image* image) : VendiImgWriteOpJpeg(image, nullptr) {}

VendiImgWriteOpJpeg::VendiImgWriteOpJpeg(const Image* image, MemBlockFileAccessor* accessor)
    : VendiImgWriteOp(image, accessor, false), ErrorObject(0, "VendiImgWriteOpJpeg") {}

ErrorValue VendiImgWriteOpJpeg::setQuality(int32_t level) {
  // The cast folds both bounds into one test: -1 becomes 4294967295 and is refused just as 101 is.
  if (static_cast<uint32_t>(level) > 100)
    return ErrorValue("Invalid Jpeg quality level %d (must be in 0..100)", level);
  quality = level;
  return ErrorValue();
}

ErrorValue VendiImgWriteOpJpeg::write(const std::string& givenPath) {
  std::string path = makeFileName(givenPath);
  if (accessor != nullptr && accessor->getFileSystem() != nullptr)
    path = accessor->getFileSystem()->getCurrentDir() + path;
  ErrorValue result = writeFile(path, givenPath);
  if (result.isError) {
    result.append("failed to write JPEG file '%s'", givenPath.c_str());
    reportError(result.message);
  }
  return result;
}

ErrorValue VendiImgWriteOpJpeg::writeFile(const std::string& path, const std::string& givenPath) {
  // A null image counts as zero planes, so it ends in the unsupported-channels error instead of
  // being dereferenced.
  const int32_t planes = image ? image->dc() : 0;
  const int height = planes > 0 ? image->dy() : 0;
  const int width = planes > 0 ? image->dx() : 0;
  JpegFileWriter writer;
  ErrorValue result = writer.open(path, "wb");
  if (result.isError) return result.append("Failed to open file '%s'.", path.c_str());
  result = writer.setQuality(quality);
  if (result.isError) return result;
  writer.setOptimizeCoding(optimizeCoding);
  if (planes != 1 && planes != 3 && planes != 4)
    return ErrorValue("unsupported number of channels for JPEG (%ld).", static_cast<long>(planes));
  // A grey image passes plane 0 three times, which makes R, G and B equal; a fourth plane is
  // accepted but not written.
  const int green = planes == 1 ? 0 : 1, blue = planes == 1 ? 0 : 2;
  const auto r = (*image)[0].getLinePointers();
  const auto g = (*image)[green].getLinePointers();
  const auto b = (*image)[blue].getLinePointers();
  result = writer.writeFromPlanes16(r.get(), g.get(), b.get(), height, width, nullptr, nullptr, nullptr, 0);
  if (result.isError) return result.append("Failed to write file '%s'.", givenPath.c_str());
  // The result of closing is the result of the write, so an error at this late step still reaches
  // the caller.
  return writer.close();
}

}  // namespace Tobel
