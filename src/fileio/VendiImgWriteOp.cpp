/*
 * Keeps what a format's writer needs at write time: the image, copies of the metadata and raw
 * header, and the named chunks. setMetaData takes its share from the map and then hands the same
 * map to setOptions for the format's own settings. The helpers at the end derive the file name,
 * plane count and creator from this state.
 */
#include "fileio/VendiImgWriteOp.h"

#include <cstring>

#include <boost/shared_ptr.hpp>

#include "metadata/MetaDatumMap.h"
#include "tobel/img.h"

namespace Tobel {

// Image and accessor are plain pointers that are not freed here, so both must outlive the write.
VendiImgWriteOp::VendiImgWriteOp(const Image* image, MemBlockFileAccessor* accessor, bool keepRawHeader)
    : image(image), accessor(accessor), keepRawHeader(keepRawHeader) {}

VendiImgWriteOp::~VendiImgWriteOp() = default;

void VendiImgWriteOp::setMetaData(const MetaDatumMap& metaData) {
  const MetaDatum& meta = metaData.find("ImageMetaData");
  if (!meta.empty()) imageMetaData = *meta.valueAs<boost::shared_ptr<ImageMetaData>>();
  // Dropped first, so a header from an earlier call cannot reach a later file.
  rawHeader.reset();
  const MetaDatum& header = metaData.find("KovaFileHeaderV3");
  if (keepRawHeader && !header.empty()) {
    const auto held = header.valueAs<boost::shared_ptr<KovaRawMeta::KovaFileHeaderV3>>();
    if (held) rawHeader = std::make_unique<KovaRawMeta::KovaFileHeaderV3>(*held);
  }
  setOptions(metaData);
}

ErrorValue VendiImgWriteOp::setUserDataChunk(const std::string& name, const void* data, uint64_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  chunks[name].assign(bytes, bytes + size);
  return ErrorValue();
}

std::string VendiImgWriteOp::makeFileName(const std::string& path) const {
  const std::string extension = "." + getExtension();
  const bool hasExtension =
      path.size() >= extension.size() && path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
  return hasExtension || !appendExtension ? path : path + extension;
}

int32_t VendiImgWriteOp::channelCount() const {
  const int32_t planes = image ? image->dc() : 0;
  // Of 4 planes, a limit of 3 gives 3, while limits of 0 or 8 give 4.
  return channelLimit > 0 && channelLimit < planes ? channelLimit : planes;
}

std::string VendiImgWriteOp::creatorName() const {
  return creatorOverride.empty() ? imageMetaData.getCreatorName() : creatorOverride;
}

}  // namespace Tobel
