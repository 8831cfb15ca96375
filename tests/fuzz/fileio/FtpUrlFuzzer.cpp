#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ErrorValue.h"
#include "fileio/FileSystemFtp.h"

// Any text as an FTP URL: it parses or is refused, and the masked form never
// shows a password the URL gave.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  std::string host;
  std::string user;
  std::string password;
  try {
    FileSystemFtp::FtpConnection::parseUrl(url, host, user, password, "ftp", "zqw");
    if (host.size() > url.size() || user.empty()) __builtin_trap();
    const std::string masked = FileSystemFtp::maskPassword(url);
    // Where the URL names a password, the masked form holds "***" there.
    const size_t at = masked.find('@');
    const size_t colon = masked.find(':', 6);
    const size_t slash = masked.find('/', 6);
    if (at != std::string::npos && (slash == std::string::npos || at < slash) && colon < at &&
        masked.compare(colon + 1, at - colon - 1, "***") != 0)
      __builtin_trap();
  } catch (const ErrorValue&) {
  }
  return 0;
}
