#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "colorcore/cores/cicCameraCalibration.h"
#include "colorcore/cores/cicCameraCalibrationReader.h"

using namespace CameraImageCore;

namespace {

const std::string& scratchPath() {
  static const std::string path = "/dev/shm/lumora-fuzz-calibration-" + std::to_string(::getpid()) + ".txt";
  return path;
}

}  // namespace

// Writes the input as a calibration file and reads it: a refused file gives
// no record and code 999, an accepted one a valid record and the code untouched.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(scratchPath().c_str(), "wb");
  if (file == nullptr) __builtin_trap();
  if (size != 0 && std::fwrite(data, 1, size, file) != size) __builtin_trap();
  std::fclose(file);
  int code = 0;
  std::unique_ptr<CameraCalibration> record = readCameraCalibration(scratchPath().c_str(), &code);
  if ((record == nullptr) != (code == 999)) __builtin_trap();
  if (record != nullptr && record->valid != 1) __builtin_trap();
  return 0;
}
