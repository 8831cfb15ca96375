#pragma once

#include <string>

namespace Tobel {

// Logs a failing operation's complete message at the ERR level through the
// library's error object ("::" followed by the text).
void reportError(const std::string& message);

}  // namespace Tobel
