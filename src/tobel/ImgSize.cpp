/*
 * Formats an image size: 3 colours, 480 lines, 640 columns give "[3][640][480]".
 */
#include "tobel/ImgSize.h"

namespace Tobel {

std::string ImgSize::toString() const {
  return "[" + std::to_string(dc) + "][" + std::to_string(dx) + "][" + std::to_string(dy) + "]";
}

}  // namespace Tobel
