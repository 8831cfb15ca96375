/*
 * Formats a plane run: first 2 and count 3 give "[2:3]".
 */
#include "tobel/COI.h"

namespace Tobel {

std::string COI::toString() const { return "[" + std::to_string(first) + ":" + std::to_string(count) + "]"; }

}  // namespace Tobel
