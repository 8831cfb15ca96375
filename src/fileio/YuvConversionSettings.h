#pragma once

#include <string>

namespace Kova::Trelo {

// The YUV conversion chosen through the environment variable
// KL_YUV_CONVERSION: an algorithm and a range keyword, separated by ',',
// ';' or blanks, compared without regard to case.
class YuvConversionSettings {
 public:
  YuvConversionSettings() = default;
  // Reads KL_YUV_CONVERSION when fromEnvironment is set; an undefined
  // variable leaves the record not configured.
  explicit YuvConversionSettings(bool fromEnvironment);

  // Reads a value of the variable: "reffast" and "fullrange" unless the
  // value says otherwise; any problem leaves both at 0 and explains itself
  // in messages.
  void parse(const std::string& value);
  bool isValid() const { return algorithm != 0 && range != 0; }

  // 1 old, 2 YUV, 3 reference, 4 reffast, 5 vaskel, 6-9 tamro444d,
  // tamro444i, tamro422d, tamro422i; 0 not configured.
  int algorithm = 0;
  // 1 video-safe, 2 full range, 0 not configured.
  int range = 0;
  std::string messages;
};

// 4:2:2 (Cb, Y0, Cr, Y1) to 4:4:4 (Y, Cb, Cr) and back, count pixels; both
// do nothing for a null pointer or a count that is odd or below 2.
void yuv422To444(const unsigned short* in, unsigned short* out, int count);
void yuv444To422(const unsigned short* in, unsigned short* out, int count);

}  // namespace Kova::Trelo
