#include <cstddef>
#include <cstdint>
#include <string>

#include "metadata/TimecodeBcd.h"
#include "metadata/TimecodeValue.h"
#include "metadata/keycode.h"

// Byte 0 gives the rate type and the perforations, the rest is a text read
// as a timecode and as an edge code; the results must stay normalised.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Shifts over the whole int range, negative ones too, whatever the input's
  // length: the products wrap as unsigned numbers instead of overflowing.
  const auto shift = [size](uint32_t factor) { return static_cast<int>(static_cast<uint32_t>(size) * factor); };
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const int rateType = data[0] % 5;
  TimecodeValue timecode;
  timecode.parse(text, rateType);
  if (timecode.getHours() < 0 || timecode.getHours() > 23 || timecode.getMinutes() < 0 || timecode.getMinutes() > 59 ||
      timecode.getSeconds() < 0 || timecode.getSeconds() > 59)
    __builtin_trap();
  (void)timecode.toStringWithSeparator(';');
  (void)TimecodeValue::plusFrames(timecode, shift(1000003));
  keycode code;
  code.setPerfsPerFrame(data[0] >> 5);
  code.parse(text, (data[0] >> 3) % 4 == 0 ? 64 : (data[0] >> 3) % 4 * 16);
  (void)code.toText();
  (void)code.getFilmStockName();
  (void)code.getBarcodeCheck();
  (void)code.offsetBy(shift(7919));
  (void)isValidTimecodeText(text, rateType * 10);
  (void)timecodeTextToBcd(text);
  return 0;
}
