#include "tobel/AOI.h"

namespace Tobel {

std::string AOI::toString() const {
  return "[" + std::to_string(y) + ":" + std::to_string(dy) + "][" + std::to_string(x) + ":" + std::to_string(dx) +
         "]";
}

}  // namespace Tobel
