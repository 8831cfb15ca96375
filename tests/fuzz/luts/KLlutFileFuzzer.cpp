#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/BasicLogger.h"
#include "base/ErrorValue.h"
#include "luts/KLlut.h"

// Three header bytes choose how the file is read, the rest is the file:
//   byte 0: file type 0..4 (indexed, plain, binary, detected, XML LUT) and,
//           for detection, the name's extension;
//   byte 1: element type and whether the shape is taken from the file;
//   byte 2: the shape of the LUT before reading (channels and depth).
// Failures must come back as error values (the disk reader documents one
// thrown ErrorValue for exceptions it catches); a sanitizer report or any
// other exception is a fault.
namespace {

const char* const kExtensions[] = {".binlut", ".rawlut", ".xml", ".lut"};
const int kChannels[] = {1, 3, 4, 2};
const int kDepths[] = {1, 4, 16, 256};

const std::string& scratchBase() {
  static const std::string base = "/dev/shm/fuzz_luts_KLlutFile." + std::to_string(getpid());
  return base;
}

template <typename T>
void readFile(const std::string& path, int fileType, bool autoAdjust, uint8_t shape) {
  KLlut<T> lut(kChannels[shape & 3], kDepths[(shape >> 2) & 3]);
  try {
    ErrorValue result = lut.readFile(path, fileType, 0, autoAdjust);
    if (!result.isError && lut.hasStorage() && !lut.isEmpty()) {
      std::string text;
      (void)lut.writeToString(text, false, true);
    }
  } catch (const ErrorValue&) {
  }
}

}  // namespace

// The readers log every refused file; the console would only slow the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BasicLogger::instance();
  BasicLogger::setConsoleLevels(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int fileType = data[0] % 5;
  const std::string path = scratchBase() + kExtensions[(data[0] / 5) % 4];
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data + 3, 1, size - 3, file);
  std::fclose(file);

  const bool autoAdjust = (data[1] & 8) != 0;
  switch (data[1] % 5) {
    case 0:
      readFile<unsigned short>(path, fileType, autoAdjust, data[2]);
      break;
    case 1:
      readFile<float>(path, fileType, autoAdjust, data[2]);
      break;
    case 2:
      readFile<unsigned char>(path, fileType, autoAdjust, data[2]);
      break;
    case 3:
      readFile<unsigned int>(path, fileType, autoAdjust, data[2]);
      break;
    default:
      readFile<double>(path, fileType, autoAdjust, data[2]);
      break;
  }
  std::remove(path.c_str());
  return 0;
}
