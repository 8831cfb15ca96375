#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/BasicLogger.h"
#include "base/ErrorValue.h"
#include "fileio/ImgReadOpDpx.h"
#include "metadata/MetaDatumMap.h"
#include "tobel/StandardMemAllocator.h"

// Byte 0 chooses the loader options and the destination's plane count, the
// rest is the DPX file. The player's whole sequence runs on it: open,
// readFile, getImageInfo, readImageToImage. Failures must come back as error
// values; a sanitizer report or an exception is a fault.
namespace {

const char* const kOptions[] = {"", "DPX(alpha)", "DPX(rgb)", "DPX(Mask2)", "DPX(overlay:1)", "DPX(reswapImageData)",
                                "DPX(element:1)", "DPX(Mask2Overlay)"};

const std::string& scratchPath() {
  static const std::string path = "/dev/shm/fuzz_fileio_DpxRead." + std::to_string(getpid()) + ".dpx";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BasicLogger::instance();
  BasicLogger::setConsoleLevels(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::FILE* file = std::fopen(scratchPath().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, file);
  std::fclose(file);

  Kova::Trelo::ImgReadOpDpx reader(scratchPath());
  MetaDatumMap meta;
  ErrorValue result = reader.open();
  if (!result.isError) result = reader.setLoaderOptions(kOptions[data[0] % 8]);
  if (!result.isError) result = reader.setScaling((data[0] >> 3) % 3);
  if (!result.isError) result = reader.readFile(meta, (data[0] & 0x80) != 0);
  if (!result.isError) {
    const Kova::Trelo::ImageInfo info = reader.getImageInfo(true);
    if (info.width > 0 && info.height > 0 && static_cast<int64_t>(info.width) * info.height <= (int64_t{1} << 24)) {
      Kova::Memory::StandardMemAllocator allocator;
      Tobel::img<unsigned short> image(3 + ((data[0] >> 5) & 1), info.height, info.width, Tobel::Alignment(),
                                       allocator);
      reader.readImageToImage(meta, image);
    }
  }
  reader.close();
  std::remove(scratchPath().c_str());
  return 0;
}
