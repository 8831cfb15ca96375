/*
 * Rethrows the exception being handled to sort it by type; called with none in flight, it ends the
 * program through std::terminate.
 */
#include "base/CaughtFailureMessage.h"

#include <exception>

#include "base/ErrorValue.h"

std::string caughtFailureMessage() {
  try {
    throw;
  } catch (const ErrorValue& error) {
    return error.message;
  } catch (const std::exception& error) {
    return error.what();
  }
}
