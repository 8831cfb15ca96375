#include "luts/LutStreamText.h"

#include <istream>

std::string readRemainingText(std::istream& in) {
  std::string text;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    text.append(block, static_cast<size_t>(in.gcount()));
    if (!in) break;
  }
  return text;
}
