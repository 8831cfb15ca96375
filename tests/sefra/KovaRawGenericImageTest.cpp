/*
 * Exercises an image class that either owns its pixels or points into memory held elsewhere, with
 * host, texture or CUDA as its memory type. Sizes, pitches and plane addresses are checked on
 * small buffers, and refusals by their message. Raw files come from a Python script, so the header
 * layout is tested against a second implementation; damaged copies of such a frame must be refused
 * and leave the image empty. The CUDA expectations hold for a build without CUDA.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "metadata/KovaFileHeaderV3.h"
#include "sefra/KovaRawGenericImage.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// A raw frame written by Python's struct module: header fields at their
// offsets, 12-bit packed data behind the data offset.
std::vector<uint8_t> pythonRawFrame(uint32_t width, uint32_t height, uint32_t packing, uint32_t dataOffset) {
  TestSupport::TemporaryFolder folder;
  const std::string path = folder.file("frame.kov");
  // All header words are little-endian. Rows are rounded up to whole bytes, so 16 pixels of 12
  // bits take (192 + 7) // 8 = 24. The offset must be at least 4096, since bytes() raises an error
  // for a negative count.
  const std::string script =
      "import struct, sys\n"
      "w, h, packing, offset, path = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), "
      "sys.argv[5]\n"
      "header = bytearray(4096)\n"
      "header[0:4] = b'KOVA'\n"
      "struct.pack_into('<I', header, 4, 0x78563412)\n"
      "struct.pack_into('<I', header, 12, 3)\n"
      "struct.pack_into('<III', header, 20, w, h, packing)\n"
      "struct.pack_into('<I', header, 68, offset)\n"
      "data = bytes((i * 7) % 256 for i in range(h * ((12 * w + 7) // 8)))\n"
      "open(path, 'wb').write(bytes(header) + bytes(offset - 4096) + data)\n";
  const int status = TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", script, std::to_string(width),
                                              std::to_string(height), std::to_string(packing),
                                              std::to_string(dataOffset), path});
  // ASSERT_EQ cannot be used in a function that returns a value. A script that writes no file
  // gives an empty vector, and the callers' size assertions stop on it.
  EXPECT_EQ(status, 0);
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const KovaRawMeta::KovaFileHeaderV3* headerOf(const std::vector<uint8_t>& bytes) {
  // The pointer looks into the vector, which must hold the 4096 header bytes and must not be
  // resized or destroyed while the pointer is in use.
  return reinterpret_cast<const KovaRawMeta::KovaFileHeaderV3*>(bytes.data());
}

void putWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

TEST(KovaRawGenericImage, SizesPitchesAndPlanes) {
  using namespace KovaRaw;
  KovaRawGenericImage raw;
  ASSERT_FALSE(raw.setImageType(RAW12).isError);
  uint8_t buffer[64] = {};
  // The arguments run height, width, pitch, and a pitch of 0 takes the packed line length: 2880
  // pixels at 12 bits are 4320 bytes.
  ASSERT_FALSE(raw.mapData(buffer, 1, 2880, 0, RAW12, HOST_MEM, UINT16).isError);
  EXPECT_EQ(raw.getLineBytes(), 4320u);
  // Three 12-bit pixels are 36 bits, which need 5 bytes, so 4 is one too few.
  EXPECT_EQ(raw.mapData(buffer, 1, 3, 4, RAW12, HOST_MEM, UINT16).message, "Invalid pitch 4, must be at least 5");
  ASSERT_FALSE(raw.mapData(buffer, 1, 3, 0, RAW12, HOST_MEM, UINT16).isError);
  EXPECT_EQ(raw.getPitch(), 5u);
  EXPECT_EQ(raw.mapData(buffer, 1, 3, 0, PLANAR, HOST_MEM, UINT16).message,
            "Single data pointer can only be mapped to interleaved or monochrome images.");

  KovaRawGenericImage planar;
  // Two rows of four 16-bit samples give a pitch of 8 and planes of 16 bytes, laid one after
  // another.
  ASSERT_FALSE(planar.allocate(2, 4, PLANAR, HOST_MEM, UINT16).isError);
  EXPECT_EQ(planar.getPitch(), 8u);
  EXPECT_TRUE(planar.ownsData());
  auto* p0 = static_cast<uint8_t*>(planar.getPlaneData(HOST_MEM, 0));
  EXPECT_EQ(static_cast<uint8_t*>(planar.getPlaneData(HOST_MEM, 1)) - p0, 16);
  EXPECT_EQ(static_cast<uint8_t*>(planar.getPlaneData(HOST_MEM, 2)) - p0, 32);
  EXPECT_EQ(planar.getPlaneCount(), 3);
  void* missing = nullptr;
  EXPECT_EQ(planar.getPlaneData(missing, HOST_MEM, 3).message, "Invalid plane index for data access.");
  int packing = 0;
  EXPECT_EQ(planar.getPackingType(packing).message, "Packing type is only defined for raw formats.");
  planar.reset();
  EXPECT_EQ(planar.getWidth(), 0u);
  EXPECT_EQ(planar.getPlaneData(HOST_MEM, 0), nullptr);
}

TEST(KovaRawGenericImage, RefusalsAndBuildWithoutCuda) {
  using namespace KovaRaw;
  KovaRawGenericImage raw;
  EXPECT_EQ(raw.setMemType(2).message, "no default allocator available for memType 2");
  EXPECT_EQ(raw.setImageType(5).message, "Unknown Image Type 5");
  EXPECT_EQ(raw.setDataType(2).message, "Invalid dataType");
  // Sizes are passed height first but reported as width x height.
  EXPECT_EQ(raw.allocate(0, 4, MONO, HOST_MEM, UINT16).message, "Invalid image size 4 x 0");
  EXPECT_EQ(raw.allocate(4, 4, MONO, CUDA_MEM, UINT16).message, "inconsistent memory type");
  EXPECT_EQ(raw.setAllocator(nullptr).message,
            "NULL for allocator not allowed, use setMemType() for default allocator");

  KovaRawGenericImage texture(TEXTURE_MEM);
  EXPECT_EQ(texture.setImageType(PLANAR).message, "Texture only supports ImageType MONO and RGBA");
  EXPECT_EQ(texture.allocate(2, 2, RGBA, TEXTURE_MEM, UINT16).message,
            "Allocating OpenGL Texture is not supported by class KovaRawGenericTextureAllocator");

  KovaRawGenericImage cuda(CUDA_MEM);
  // The message goes on after this prefix, so just its start is compared; rfind with position 0
  // can match nowhere else.
  const std::string allocated = cuda.allocate(2, 8, MONO, CUDA_MEM, UINT16).message;
  EXPECT_EQ(allocated.rfind("allocate(): Compiled without CUDA: ../../src/KovaRawGenericCudaAllocator:", 0), 0u)
      << allocated;
  EXPECT_EQ(cuda.getPlaneData(CUDA_MEM, 0), nullptr) << "a failed allocation leaves the image empty";
  // The size is checked before the allocator is asked, so this does not report the missing CUDA
  // support.
  EXPECT_EQ(cuda.allocate(0, 8, MONO, CUDA_MEM, UINT16).message, "Invalid image size 8 x 0");
  // An ordinary array can serve as device memory here, because mapping an address succeeds without
  // CUDA.
  uint16_t device[16] = {};
  ASSERT_FALSE(cuda.mapData(device, 2, 8, 0, MONO, CUDA_MEM, UINT16).isError);
  void* plane = nullptr;
  EXPECT_EQ(cuda.getPlaneData(plane, CUDA_MEM, 1).message, "Invalid plane index for data access.");
  EXPECT_EQ(cuda.getPlaneData(plane, HOST_MEM, 0).message,
            "Memory Type for data access does not match with image's memory type.");
  EXPECT_EQ(std::string(cuda.setCudaStream(device).message).rfind("setCudaStream(): Compiled without CUDA: ", 0), 0u);
  EXPECT_EQ(raw.setCudaStream(nullptr).message, "Cuda stream can only be set for images with CUDA_MEM memory type.");

  // Pinned memory counts as HOST_MEM, yet its allocator needs CUDA as well.
  KovaRawGenericImage pinned(KovaRawGenericImage::pinnedHostAllocator());
  EXPECT_EQ(std::string(pinned.allocate(2, 2, PACKED32_A, HOST_MEM, UINT16).message)
                .rfind("allocate(): Compiled without CUDA: ../../src/KovaRawGenericCudaHostAllocator:", 0),
            0u);
}

TEST(KovaRawGenericImage, MapsAPythonWrittenRawFrame) {
  using namespace KovaRaw;
  // An offset of 4608 leaves a gap behind the header, so the mapping must follow the offset field;
  // the frame is 4608 + 4 * 24 = 4704 bytes.
  const std::vector<uint8_t> frame = pythonRawFrame(16, 4, 66, 4096 + 512);
  ASSERT_EQ(frame.size(), 4096u + 512 + 4 * 24);
  KovaRawGenericImage raw;
  const KovaRaw::ErrorValue mapped = raw.mapFromRaw(headerOf(frame), frame.size());
  ASSERT_FALSE(mapped.isError) << mapped.message;
  EXPECT_EQ(raw.getImageType(), RAW12_REVERSE);
  EXPECT_EQ(raw.getWidth(), 16u);
  EXPECT_EQ(raw.getHeight(), 4u);
  EXPECT_EQ(raw.getPitch(), 24u);
  // The image points into the frame's own bytes, so the vector has to outlive the mapping.
  EXPECT_EQ(raw.getPlaneData(HOST_MEM, 0), frame.data() + 4096 + 512);
  EXPECT_FALSE(raw.ownsData());

  // The same frame with one byte missing is refused and leaves the image empty.
  EXPECT_EQ(raw.mapFromRaw(headerOf(frame), frame.size() - 1).message,
            "Truncated Image data. Is 4703, should be at least 4704.");
  EXPECT_EQ(raw.getWidth(), 0u);
  EXPECT_EQ(raw.getPlaneData(HOST_MEM, 0), nullptr);

  KovaRawGenericImage device(CUDA_MEM);
  EXPECT_EQ(std::string(device.uploadFromRaw(headerOf(frame), frame.size(), CUDA_MEM).message)
                .rfind("allocate(): Compiled without CUDA: ../../src/KovaRawGenericCudaAllocator:", 0),
            0u);
  EXPECT_EQ(raw.uploadFromRaw(headerOf(frame), frame.size(), CUDA_MEM).message, "inconsistent memory type");
  EXPECT_EQ(raw.uploadFromRaw(headerOf(frame), frame.size(), HOST_MEM).message,
            "Invalid Memory Type. Only CUDA target memory is supported.");
  // The crop is checked before the memory type: raw is a host image, yet the answer is about the
  // width of 12.
  EXPECT_EQ(raw.uploadFromRaw(headerOf(frame), frame.size(), CropLayout{0, 0, 12, 4, 16, 4}, CUDA_MEM).message,
            "For 12 bit packed raw data the cropped image width needs to be a multiple of 8.");
}

// Damaged headers: each refusal names what is wrong and leaves the image empty.
TEST(KovaRawGenericImage, RefusesDamagedHeaders) {
  using namespace KovaRaw;
  const std::vector<uint8_t> good = pythonRawFrame(8, 2, 1, 4096);
  ASSERT_EQ(good.size(), 4096u + 24);
  struct Case {
    size_t offset;
    uint32_t value;
    const char* message;
  };
  // Each case overwrites one word of a good frame. The required size has to be computed beyond 32
  // bits: 0x7FFFFFFF rows of 12 bytes plus 4096 make 25769807860, which would wrap to 4084 in 32
  // bits and pass as less than the 4120 bytes present.
  const Case cases[] = {
      {0, 0x41564F4Au, "KovaRaw header: Missing magic number"},
      {4, 0x12345678u, "KovaRaw header: Wrong ByteOrder"},
      {12, 2, "KovaRaw header: Only V3 header supported"},
      {28, 7, "Unsupported raw packing type."},
      {20, 0xFFFFFFFFu, "Invalid image size 4294967295 x 2"},
      {24, 0x7FFFFFFFu, "Truncated Image data. Is 4120, should be at least 25769807860."},
      {68, 0xFFFFFFFFu, "Truncated Image data. Is 4120, should be at least 4294967319."},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    putWord(bytes, c.offset, c.value);
    KovaRawGenericImage raw;
    // The good mapping comes first, so the null pointer below proves that the refusal cleared it.
    ASSERT_FALSE(raw.mapFromRaw(headerOf(good), good.size()).isError);
    const KovaRaw::ErrorValue result = raw.mapFromRaw(headerOf(bytes), bytes.size());
    EXPECT_EQ(result.message, c.message) << "offset " << c.offset;
    EXPECT_EQ(raw.getPlaneData(HOST_MEM, 0), nullptr) << "offset " << c.offset;
  }

  // Cut at every length: only the whole frame maps.
  for (size_t length = 0; length < good.size(); ++length) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(length));
    cut.resize(4096, 0);  // the header type is 4096 bytes; the size passed is what counts
    KovaRawGenericImage raw;
    // The size is checked before the header fields: at length 2 the magic is cut in half, yet the
    // answer is still a truncated image.
    const KovaRaw::ErrorValue result = raw.mapFromRaw(headerOf(cut), length);
    ASSERT_TRUE(result.isError) << length;
    EXPECT_EQ(std::string(result.message).rfind("Truncated Image data. Is ", 0), 0u) << length;
  }
}
