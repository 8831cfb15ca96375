#pragma once

#include <functional>
#include <string>

namespace TestSupport {

// The message of the ErrorValue the action throws, or "no error" when it
// throws none.
std::string thrownMessage(const std::function<void()>& action);

}  // namespace TestSupport
