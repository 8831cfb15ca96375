#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fileio/FtpClient.h"

namespace {

int quiet(const char*, ...) { return 1; }

}  // namespace

// The input is what a server answers, byte for byte, to SYST, PWD, TYPE and
// SIZE, PASV and MDTM in turn; the server then closes. Every parser must end
// with a terminated text inside its buffer and never wait past the bound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 0;
  FtpSetErrorPrinter(quiet);
  FtpSetTracePrinter(quiet);
  size_t sent = 0;
  while (sent < size) {
    const ssize_t n = send(ends[1], data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  shutdown(ends[1], SHUT_WR);
  FtpHandle* control = nullptr;
  FtpAttachControl(ends[0], &control);
  FtpSetOption(FTPLIB_TIMEOUT, 50, control);
  char text[32];
  std::memset(text, 'x', sizeof text);
  if (FtpSystemType(text, sizeof text, control) && std::memchr(text, '\0', sizeof text) == nullptr) __builtin_trap();
  if (FtpCurrentDir(text, sizeof text, control) && std::memchr(text, '\0', sizeof text) == nullptr) __builtin_trap();
  int fileSize = 0;
  if (FtpFileSize("f", &fileSize, FTPLIB_IMAGE, control) && fileSize < 0) __builtin_trap();
  FtpHandle* dataHandle = nullptr;
  if (FtpOpenData("f", FTPLIB_FILE_READ, FTPLIB_IMAGE, control, &dataHandle)) FtpCloseData(dataHandle);
  if (FtpModTime("f", text, 8, control) && std::memchr(text, '\0', 8) == nullptr) __builtin_trap();
  if (std::memchr(FtpReplyText(control), '\0', 256) == nullptr) __builtin_trap();
  FtpCloseData(control);
  close(ends[1]);
  return 0;
}
