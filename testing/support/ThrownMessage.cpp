/*
 * Runs the action and catches an ErrorValue alone; exceptions of other types pass through.
 */
#include "support/ThrownMessage.h"

#include "base/ErrorValue.h"

namespace TestSupport {

std::string thrownMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const ErrorValue& error) {
    return error.message;
  }
  return "no error";
}

}  // namespace TestSupport
