/*
 * Keeps one image buffer's state in Impl and fills it in one of two ways: allocate() gets a block
 * from the allocator and owns it, while mapData() and mapFromRaw() record pointers to memory owned
 * elsewhere. Both check the target first and then set layout and sample type, since pitch and
 * plane addresses follow from the layout. release() drops either kind but hands back only owned
 * memory. The uploadFromRaw() overloads meet in uploadChecked(), which validates its arguments and
 * then reports that CUDA is not compiled in.
 */
#include "sefra/KovaRawGenericImage.h"

#include <cstring>
#include <limits>
#include <vector>

#include "base/ByteOrder.h"
#include "base/LogFrontEnds.h"
#include "metadata/KovaFileHeaderV3.h"
#include "sefra/KovaRawGenericCudaAllocator.h"
#include "sefra/KovaRawGenericCudaHostAllocator.h"
#include "sefra/KovaRawGenericHostAllocator.h"
#include "sefra/KovaRawGenericTextureAllocator.h"

namespace KovaRaw {

namespace {

// planesInMemory counts separately addressed planes and channels the samples reported per pixel.
// bitsPerPixel applies to one memory plane, so PLANAR has 16 bits in each of three planes and RGBA
// 64 bits in one.
struct Layout {
  int planesInMemory;
  int bitsPerPixel;
  int channels;
};

bool layoutOf(int imageType, Layout& layout) {
  switch (imageType) {
    case PLANAR: layout = {3, 16, 3}; return true;
    case RGBA: layout = {1, 64, 4}; return true;
    case RGB48_A:
    case RGB48_B: layout = {1, 48, 3}; return true;
    case MONO: layout = {1, 16, 1}; return true;
    case RAW12:
    case RAW12_REVERSE: layout = {1, 12, 3}; return true;
    case PACKED32_A:
    case PACKED32_B: layout = {1, 32, 3}; return true;
    default: return false;
  }
}

// Rounds a row's bits up to whole bytes: width 5 at 12 bits is 60 bits, and (60 + 7) / 8 gives 8.
// The cast makes the product a size_t before it can wrap in 32 bits.
size_t minimumPitch(int bitsPerPixel, uint32_t width) {
  return (static_cast<size_t>(bitsPerPixel) * width + 7) / 8;
}

// Header fields, little-endian as the byte-order word confirms.
constexpr size_t kMagicOffset = 0;
constexpr size_t kByteOrderOffset = 4;
constexpr size_t kVersionOffset = 12;
constexpr size_t kWidthOffset = 20;
constexpr size_t kHeightOffset = 24;
constexpr size_t kPackingOffset = 28;
constexpr size_t kDataOffsetOffset = 68;
constexpr size_t kHeaderSize = KovaRawMeta::KovaFileHeaderV3::kSize;

// Does no bounds check, so mapFromRaw() and the header forms of uploadFromRaw() compare byteSize
// with kHeaderSize first.
uint32_t headerWord(const KovaRawMeta::KovaFileHeaderV3* header, size_t offset) {
  return Kova::loadLittle32(header->bytes + offset);
}

// The reverse of getPackingType(). On a refusal imageType keeps its value and the caller's own
// text becomes the message.
ErrorValue packingToImageType(int packing, int& imageType, const char* refusal) {
  if (packing == 1) {
    imageType = RAW12;
  } else if (packing == 66) {
    imageType = RAW12_REVERSE;
  } else {
    return ErrorValue("%s", refusal);
  }
  return ErrorValue();
}

// The required size can exceed size_t, so the number shown is capped at the largest size_t instead
// of wrapping to a small one.
ErrorValue truncated(size_t size, unsigned __int128 required) {
  const size_t shown = required > std::numeric_limits<size_t>::max() ? std::numeric_limits<size_t>::max()
                                                                    : static_cast<size_t>(required);
  return ErrorValue("Truncated Image data. Is %zu, should be at least %zu.", size, shown);
}

}  // namespace

// An empty planes vector means that no memory is attached, and that is what the setters test.
// planeCount belongs to the layout and can be 3 while planes is empty. The allocator is borrowed,
// so it must outlive an image that owns data.
struct KovaRawGenericImage::Impl {
  uint32_t width = 0;
  uint32_t height = 0;
  size_t pitch = 0;
  // PLANAR is 0, so the unset state needs a value outside the known types; getPlaneCount() returns
  // 0 for it.
  int imageType = -1;
  int dataType = 0;
  int bitsPerPixel = 0;
  bool ownsData = false;
  std::vector<void*> planes;
  int planeCount = 0;
  void* cudaStream = nullptr;
  void* openClQueue = nullptr;
  KovaRawGenericAllocator* allocator = nullptr;
};

// A type without a default, such as OPENCL_MEM, leaves the allocator null. getMemType() then
// returns -1, and allocating or mapping is refused until an allocator is set.
KovaRawGenericImage::KovaRawGenericImage(int memType) : impl(std::make_unique<Impl>()) {
  impl->allocator = defaultAllocator(memType);
}

KovaRawGenericImage::KovaRawGenericImage(KovaRawGenericAllocator* allocator) : impl(std::make_unique<Impl>()) {
  impl->allocator = allocator ? allocator : defaultAllocator(HOST_MEM);
}

KovaRawGenericImage::~KovaRawGenericImage() { release(); }

// The static allocators are shared by all images, which keep their addresses without owning them.
KovaRawGenericAllocator* KovaRawGenericImage::defaultAllocator(int memType) {
  static KovaRawGenericHostAllocator host;
  static KovaRawGenericCudaAllocator cuda;
  static KovaRawGenericTextureAllocator texture;
  switch (memType) {
    case HOST_MEM: return &host;
    case CUDA_MEM: return &cuda;
    case TEXTURE_MEM: return &texture;
    default: return nullptr;
  }
}

// defaultAllocator() cannot return this one, because it reports HOST_MEM just as the plain host
// allocator does.
KovaRawGenericAllocator* KovaRawGenericImage::pinnedHostAllocator() {
  static KovaRawGenericCudaHostAllocator pinned(1);
  return &pinned;
}

uint32_t KovaRawGenericImage::getWidth() const { return impl->width; }
uint32_t KovaRawGenericImage::getHeight() const { return impl->height; }
size_t KovaRawGenericImage::getPitch() const { return impl->pitch; }
// Leaves out any padding in the pitch and rounds down: width 5 in RAW12 gives 60 / 8 = 7, while
// minimumPitch() gives 8.
size_t KovaRawGenericImage::getLineBytes() const {
  return static_cast<size_t>(impl->bitsPerPixel) * impl->width / 8;
}
int KovaRawGenericImage::getImageType() const { return impl->imageType; }
int KovaRawGenericImage::getDataType() const { return impl->dataType; }
int KovaRawGenericImage::getMemoryPlaneCount() const { return impl->planeCount; }
int KovaRawGenericImage::getMemType() const { return impl->allocator ? impl->allocator->getMemType() : -1; }
// Passing true for mapped memory makes release() give the first plane pointer, and no other, to
// the allocator, which must be able to free it.
void KovaRawGenericImage::setOwnsData(bool owns) { impl->ownsData = owns; }
bool KovaRawGenericImage::ownsData() const { return impl->ownsData; }

// Counts channels rather than memory planes: RGBA gives 4 here and 1 from getMemoryPlaneCount().
int KovaRawGenericImage::getPlaneCount() const {
  if (impl->imageType == PLANAR) return impl->planeCount;
  Layout layout{};
  return layoutOf(impl->imageType, layout) ? layout.channels : 0;
}

ErrorValue KovaRawGenericImage::getPackingType(int& packing) const {
  if (impl->imageType == RAW12) {
    packing = 1;
  } else if (impl->imageType == RAW12_REVERSE) {
    packing = 66;
  } else {
    return ErrorValue("Packing type is only defined for raw formats.");
  }
  return ErrorValue();
}

ErrorValue KovaRawGenericImage::setImageType(int type) {
  Layout layout{};
  if (impl->allocator && impl->allocator->getMemType() == TEXTURE_MEM && type != RGBA && type != MONO)
    return ErrorValue("Texture only supports ImageType MONO and RGBA");
  if (!layoutOf(type, layout)) return ErrorValue("Unknown Image Type %d", type);
  // Attached memory no longer fits once the plane count or pixel size changes, so it is dropped.
  // Types of equal shape, such as RAW12 and RAW12_REVERSE, just relabel it. The reset must come
  // before the new planeCount is stored, because release() computes the freed size from the old
  // one.
  if (layout.planesInMemory != impl->planeCount || layout.bitsPerPixel != impl->bitsPerPixel) reset();
  impl->planeCount = layout.planesInMemory;
  impl->bitsPerPixel = layout.bitsPerPixel;
  impl->imageType = type;
  return ErrorValue();
}

ErrorValue KovaRawGenericImage::setDataType(int type) {
  // Relies on UINT16 and HALF being the lowest and highest sample types. The layout does not
  // depend on the sample type, so attached memory stays.
  if (type > HALF || type < UINT16) return ErrorValue("Invalid dataType");
  impl->dataType = type;
  return ErrorValue();
}

ErrorValue KovaRawGenericImage::setMemType(int memType) {
  // Swapping the allocator under attached memory would later send that memory to the wrong
  // deallocate().
  if (!impl->planes.empty()) return ErrorValue("Memory type can only be set for deallocated image");
  KovaRawGenericAllocator* allocator = defaultAllocator(memType);
  if (!allocator) return ErrorValue("no default allocator available for memType %d", memType);
  impl->allocator = allocator;
  return ErrorValue();
}

ErrorValue KovaRawGenericImage::setAllocator(KovaRawGenericAllocator* allocator) {
  if (!impl->planes.empty()) return ErrorValue("Change of allocator requires reset of KovaRawGenericImage");
  if (!allocator) return ErrorValue("NULL for allocator not allowed, use setMemType() for default allocator");
  impl->allocator = allocator;
  return ErrorValue();
}

ErrorValue KovaRawGenericImage::setCudaStream(void* stream) {
  if (getMemType() != CUDA_MEM)
    return ErrorValue("Cuda stream can only be set for images with CUDA_MEM memory type.");
  // Only a null stream is accepted without CUDA, so getCudaStream() can hand back nothing but
  // null.
  if (stream) {
    const ErrorValue inner("Compiled without CUDA: %s:%d", "../../src/KovaRawGenericImage", __LINE__);
    return ErrorValue(inner.code, "setCudaStream(): %s", inner.message.c_str());
  }
  impl->cudaStream = nullptr;
  return ErrorValue();
}

ErrorValue KovaRawGenericImage::getCudaStream(void*& stream) const {
  if (getMemType() != CUDA_MEM)
    return ErrorValue("Cuda stream is only defined for images with CUDA_MEM memory type.");
  stream = impl->cudaStream;
  return ErrorValue();
}

// Needs an allocator from the caller that reports OPENCL_MEM, since defaultAllocator() has none.
// The queue is stored as a plain pointer and not retained.
ErrorValue KovaRawGenericImage::setOpenClQueue(void* queue) {
  if (getMemType() != OPENCL_MEM)
    return ErrorValue("OpenCl command queue can only be set for images with OPENCL_MEM memory type.");
  impl->openClQueue = queue;
  return ErrorValue();
}

ErrorValue KovaRawGenericImage::getOpenClQueue(void*& queue) const {
  if (getMemType() != OPENCL_MEM)
    return ErrorValue("OpenCl command queue is only defined for images with OPENCL_MEM memory type.");
  queue = impl->openClQueue;
  return ErrorValue();
}

ErrorValue KovaRawGenericImage::release() {
  ErrorValue result;
  if (impl->ownsData && !impl->planes.empty() && impl->allocator) {
    const size_t size = impl->pitch * static_cast<size_t>(impl->planeCount) * impl->height;
    // allocate() puts all planes in one block that starts at planes[0], so one call frees them
    // together. The outcome arrives through result.
    impl->allocator->deallocate(result, &impl->planes[0], size);
  }
  // State is cleared even after a failed deallocation, so the same block is not handed back twice.
  // Layout fields stay, because allocate() sets them before its reset() and needs them afterwards.
  impl->planes.clear();
  impl->width = 0;
  impl->height = 0;
  impl->ownsData = false;
  return result;
}

// Logs a failure instead of returning it, so callers carry on with the image they are about to
// refill.
void KovaRawGenericImage::reset() {
  try {
    if (release().isError) logError("ERROR in KovaRawGenericImage::reset(): this should never happen");
  } catch (...) {
    logError("THROW in KovaRawGenericImage::reset(): this should never happen");
  }
}

// memType does not switch the image; it must equal the current allocator's type, so setMemType()
// or setAllocator() comes first.
ErrorValue KovaRawGenericImage::checkMapTarget(int memType, uint32_t width, uint32_t height) const {
  if (!impl->allocator || memType != impl->allocator->getMemType()) return ErrorValue("inconsistent memory type");
  if (width == 0 || height == 0) return ErrorValue("Invalid image size %d x %d", width, height);
  return ErrorValue();
}

// Takes height before width, while checkMapTarget() takes width first.
ErrorValue KovaRawGenericImage::allocate(uint32_t height, uint32_t width, int imageType, int memType, int dataType) {
  ErrorValue result = checkMapTarget(memType, width, height);
  if (result.isError) return result;
  result = setImageType(imageType);
  if (result.isError) return result;
  result = setDataType(dataType);
  if (result.isError) return result;
  // Memory of the same size is reused with its content, pitch and ownership, mapped memory
  // included. A changed layout never gets here, since setImageType() has already emptied planes.
  if (!impl->planes.empty() && impl->width == width && impl->height == height) return result;
  try {
    // reset() clears size and ownership, so both are set only after it.
    reset();
    impl->ownsData = true;
    impl->width = width;
    impl->height = height;
    void* block = nullptr;
    size_t pitch = 0;
    impl->allocator->allocate(result, &block, &pitch, minimumPitch(impl->bitsPerPixel, width),
                              static_cast<size_t>(impl->planeCount) * height);
    if (result.isError) {
      // planes is still empty, so this frees nothing and only clears the size and ownership set
      // above.
      release();
      return result;
    }
    impl->pitch = pitch;
    // Planes are stacked in the block. A PLANAR image 100 wide and 50 high asks for 150 lines of
    // 200 bytes, so at a pitch of 200 its planes start at bytes 0, 10000 and 20000.
    for (int p = 0; p < impl->planeCount; ++p)
      impl->planes.push_back(static_cast<uint8_t*>(block) + static_cast<size_t>(p) * height * pitch);
  } catch (const ErrorValue& thrown) {
    release();
    return thrown;
  }
  return result;
}

// Takes over size, image type and sample type but copies no pixels. An empty source fails on its
// zero size.
ErrorValue KovaRawGenericImage::allocateLike(int memType, const KovaRawGenericImage& other) {
  return allocate(other.getHeight(), other.getWidth(), other.getImageType(), memType, other.getDataType());
}

ErrorValue KovaRawGenericImage::mapData(void* data, uint32_t height, uint32_t width, size_t pitch, int imageType,
                                        int memType, int dataType) {
  ErrorValue result = checkMapTarget(memType, width, height);
  if (result.isError) return result;
  // Earlier memory is gone from here on, even if a later check fails. Ownership is now false, so
  // the mapped memory remains the caller's.
  reset();
  result = setDataType(dataType);
  if (result.isError) return result;
  result = setImageType(imageType);
  if (result.isError) return result;
  if (impl->planeCount != 1)
    return ErrorValue("Single data pointer can only be mapped to interleaved or monochrome images.");
  const size_t minimum = minimumPitch(impl->bitsPerPixel, width);
  // Pitch 0 asks for tightly packed rows. For RGBA at width 10 the minimum is 80 bytes, so a pitch
  // of 64 is refused.
  if (pitch == 0) pitch = minimum;
  if (pitch < minimum) return ErrorValue("Invalid pitch %zd, must be at least %zd", pitch, minimum);
  impl->width = width;
  impl->height = height;
  impl->pitch = pitch;
  impl->planes.assign(1, data);
  return result;
}

// The three planes need not be adjacent, as each keeps its own address, but they share one pitch.
ErrorValue KovaRawGenericImage::mapData(void* plane0, void* plane1, void* plane2, uint32_t height, uint32_t width,
                                        size_t pitch, int memType, int dataType) {
  ErrorValue result = checkMapTarget(memType, width, height);
  if (result.isError) return result;
  reset();
  result = setDataType(dataType);
  if (result.isError) return result;
  result = setImageType(PLANAR);
  if (result.isError) return result;
  impl->width = width;
  impl->height = height;
  impl->pitch = pitch == 0 ? minimumPitch(impl->bitsPerPixel, width) : pitch;
  impl->planes = {plane0, plane1, plane2};
  return result;
}

ErrorValue KovaRawGenericImage::getPlaneData(void*& data, int memType, int plane) const {
  // This also stops -1, which would otherwise match getMemType() of an image without an allocator.
  if (memType < HOST_MEM || memType > TEXTURE_MEM) return ErrorValue("Unsupported Memory Type.");
  if (memType != getMemType())
    return ErrorValue("Memory Type for data access does not match with image's memory type.");
  if (plane != 0 && memType != HOST_MEM && memType != CUDA_MEM)
    return ErrorValue("Plane memory access only possible for HOST_MEM and CUDA_MEM.");
  // The bound is planes.size() and not planeCount, so an image with a layout but no memory is
  // refused for every index.
  if (plane < 0 || static_cast<size_t>(plane) >= impl->planes.size())
    return ErrorValue("Invalid plane index for data access.");
  data = impl->planes[static_cast<size_t>(plane)];
  return ErrorValue();
}

// Gives null on failure and loses the reason; the other overload returns it.
void* KovaRawGenericImage::getPlaneData(int memType, int plane) const {
  void* data = nullptr;
  return getPlaneData(data, memType, plane).isError ? nullptr : data;
}

// Takes no size, so the caller must make sure that the whole header is readable.
ErrorValue KovaRawGenericImage::checkRawHeader(const KovaRawMeta::KovaFileHeaderV3* header) {
  if (std::memcmp(header->bytes + kMagicOffset, "KOVA", 4) != 0)
    return ErrorValue("KovaRaw header: Missing magic number");
  // Read as little-endian, the bytes 12 34 56 78 give this value; the reverse byte order does not.
  if (headerWord(header, kByteOrderOffset) != 0x78563412u) return ErrorValue("KovaRaw header: Wrong ByteOrder");
  if (headerWord(header, kVersionOffset) != 3) return ErrorValue("KovaRaw header: Only V3 header supported");
  return ErrorValue();
}

// The header is read only once the buffer is known to hold all of it, and
// the frame's extent is summed wide enough that no header value can wrap it.
ErrorValue KovaRawGenericImage::mapFromRaw(const KovaRawMeta::KovaFileHeaderV3* header, size_t byteSize) {
  if (getMemType() != HOST_MEM) return ErrorValue("mapFromRaw only to HOST_MEM");
  // Emptying the image before the checks means that a refused frame does not leave the previous
  // one visible.
  reset();
  if (byteSize < kHeaderSize) return truncated(byteSize, kHeaderSize);
  ErrorValue result = checkRawHeader(header);
  if (result.isError) return result;
  int imageType = RAW12;
  result = packingToImageType(static_cast<int>(headerWord(header, kPackingOffset)), imageType,
                              "Unsupported raw packing type.");
  if (result.isError) return result;
  const uint32_t width = headerWord(header, kWidthOffset);
  const uint32_t height = headerWord(header, kHeightOffset);
  const uint32_t dataOffset = headerWord(header, kDataOffsetOffset);
  if (width > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
      height > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    return ErrorValue("Invalid image size %u x %u", width, height);
  // For width 4096, height 3000 and data offset 4096 the pitch is 6144, so 3000 * 6144 + 4096 =
  // 18436096 bytes are required.
  const unsigned __int128 required =
      static_cast<unsigned __int128>(height) * minimumPitch(12, width) + dataOffset;
  // A zero width or height skips this test and is refused by checkMapTarget() inside mapData().
  if (width != 0 && height != 0 && byteSize < required) return truncated(byteSize, required);
  // The image points into the caller's buffer, which must outlive the mapping; writing through the
  // plane pointer changes that buffer.
  uint8_t* data = const_cast<uint8_t*>(header->bytes) + dataOffset;
  return mapData(data, height, width, 0, imageType, HOST_MEM, UINT16);
}

// The data pointer goes unused. byteSize counts pixel data alone here, unlike in the overloads
// that take a header.
ErrorValue KovaRawGenericImage::uploadFromRaw(const void*, size_t byteSize, const CropLayout& crop, int packing,
                                              int memType) {
  return uploadChecked(byteSize, crop, packing, memType);
}

ErrorValue KovaRawGenericImage::uploadChecked(size_t byteSize, const CropLayout& crop, int packing, int memType) {
  if (memType != CUDA_MEM) return ErrorValue("Invalid Memory Type. Only CUDA target memory is supported.");
  int imageType = RAW12;
  ErrorValue result = packingToImageType(packing, imageType, "Packing is not supported by KovaRawGenericImage.");
  if (result.isError) return result;
  // Eight 12-bit pixels fill exactly 12 bytes. Zero and negative multiples of 8 pass this test and
  // are caught by the next two.
  if (crop.cropWidth % 8 != 0)
    return ErrorValue("For 12 bit packed raw data the cropped image width needs to be a multiple of 8.");
  if (crop.cropHeight == 0 || crop.fullHeight == 0 || crop.cropWidth == 0 || crop.fullWidth == 0)
    return ErrorValue("Invalid cropLayout (zero values).");
  if (crop.cropWidth < 0 || crop.cropHeight < 0 || crop.fullWidth < 0 || crop.fullHeight < 0)
    return ErrorValue("Invalid cropLayout (negative values).");
  // The casts depend on the sign checks above, as -8 would become a huge width. The default CUDA
  // allocator refuses here, so the code below runs only with another CUDA_MEM allocator or with
  // matching memory already attached.
  result = allocate(static_cast<uint32_t>(crop.cropHeight), static_cast<uint32_t>(crop.cropWidth), imageType, memType,
                    UINT16);
  if (result.isError) return result;
  // The source must hold the full frame and not just the crop: 1920 x 1080 needs 2880 * 1080 =
  // 3110400 bytes.
  const size_t required = minimumPitch(12, static_cast<uint32_t>(crop.fullWidth)) * static_cast<size_t>(crop.fullHeight);
  if (byteSize != 0 && byteSize < required) return truncated(byteSize, required);
  // Drops the target memory, since nothing was copied into it.
  reset();
  return ErrorValue("Compiled without CUDA: %s:%d", "../../src/KovaRawGenericImage", __LINE__);
}

ErrorValue KovaRawGenericImage::uploadFromRaw(const KovaRawMeta::KovaFileHeaderV3* header, size_t byteSize,
                                              const CropLayout& crop, int memType) {
  if (byteSize < kHeaderSize) return truncated(byteSize, kHeaderSize);
  ErrorValue result = checkRawHeader(header);
  if (result.isError) return result;
  const uint32_t dataOffset = headerWord(header, kDataOffsetOffset);
  // byteSize includes everything before the pixels, so the offset is taken off; comparing first
  // keeps the unsigned subtraction from wrapping.
  const size_t dataSize = byteSize > dataOffset ? byteSize - dataOffset : 0;
  return uploadChecked(dataSize, crop, static_cast<int>(headerWord(header, kPackingOffset)), memType);
}

ErrorValue KovaRawGenericImage::uploadFromRaw(const KovaRawMeta::KovaFileHeaderV3* header, size_t byteSize,
                                              int memType) {
  if (byteSize < kHeaderSize) return truncated(byteSize, kHeaderSize);
  ErrorValue result = checkRawHeader(header);
  if (result.isError) return result;
  // A header value above 2^31 - 1 turns negative here, and uploadChecked() refuses it.
  const int32_t width = static_cast<int32_t>(headerWord(header, kWidthOffset));
  const int32_t height = static_cast<int32_t>(headerWord(header, kHeightOffset));
  return uploadFromRaw(header, byteSize, CropLayout{0, 0, width, height, width, height}, memType);
}

}  // namespace KovaRaw
