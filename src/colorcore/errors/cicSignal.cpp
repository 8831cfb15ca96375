/*
 * Builds the signal with its message copied into an array inside the object, so the text outlives
 * the caller's buffer, while the position is kept only as a pointer.
 */
#include "colorcore/errors/cicSignal.h"

#include <cstring>

namespace CameraImageCore {

namespace {

void copyMessage(char* dst, const char* src, size_t length) {
  // Leaves room for the terminator: of 2000 bytes, 1023 are kept and the zero goes to index 1023.
  size_t kept = length < CicSignal::kMessageSize - 1 ? length : CicSignal::kMessageSize - 1;
  std::memcpy(dst, src, kept);
  dst[kept] = '\0';
}

}  // namespace

CicSignal::CicSignal() : code_(999), where_(nullptr), message_{} {}

CicSignal::CicSignal(int code, const char* where, const char* message)
    : code_(code), where_(where) {
  if (message == nullptr) message = "";
  copyMessage(message_, message, std::strlen(message));
}

CicSignal::CicSignal(int code, const char* where, const std::string& message)
    : code_(code), where_(where) {
  copyMessage(message_, message.c_str(), message.size());
}

}  // namespace CameraImageCore
