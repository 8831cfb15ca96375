/*
 * Speaks the client side of FTP over blocking IPv4 sockets. A control handle comes from
 * FtpConnectHost or FtpAttachControl; commands go out on it one at a time, and FtpReadReply judges
 * the answer by its first digit and leaves the last line in replyText, where callers parse it. A
 * transfer runs from FtpOpenData through FtpReadData or FtpWriteData to FtpCloseData, which
 * collects the completion reply and so must come before the next command. Control and data handles
 * point to each other meanwhile. Most functions return 1 for success and 0 for failure, and
 * FtpQuitHost ends the session and frees the handle.
 */
#include "fileio/FtpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/LogFrontEnds.h"

namespace {

// Size of the line buffer in a handle and of the pieces FtpTransferFile copies.
constexpr int kBufferSize = 8192;
constexpr int kReplySize = 256;
constexpr int kCommandSize = 256;
// Longest user name or password that FtpLogOn accepts, in characters.
constexpr int kLogOnArgument = 57;
constexpr int kHostSize = 1024;
// Wait for the server to connect in active mode. It is fixed and does not follow the time-out
// option.
constexpr int kAcceptSeconds = 30;
// A reply of more continuation lines than this is not an FTP server talking.
constexpr int kMaxReplyLines = 10000;

// Tells the kinds of handle apart. Functions test it first, so that a data handle is refused where
// a control handle is needed, and a read handle where bytes are to be written.
enum Direction : int { kControl = 0, kRead = 1, kWrite = 2 };

int printToStandardOutput(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  return 1;
}

// Replies are traced above level 1 and commands above level 2.
int traceLevel = 3;
FtpPrinter errorPrinter = printToStandardOutput;
FtpPrinter tracePrinter = printToStandardOutput;
// Defaults are copied into a handle when it is created, so changing them leaves existing handles
// as they are. They are atomic because they are shared by all connections of the process.
std::atomic<int> defaultTimeoutMs{60000};
std::atomic<int> defaultConnectionMode{FTPLIB_PASSIVE};

}  // namespace

// State of one connection, control or data. It has no destructor that closes the socket, so
// whoever deletes a handle must close the socket as well.
struct FtpHandle {
  char* writePosition = nullptr;
  // The unread bytes run from readPosition for available bytes. New ones are received at
  // writePosition, with spaceLeft bytes of room behind it.
  char* readPosition = nullptr;
  int socket = -1;
  int available = 0;
  int spaceLeft = 0;
  // Present on control handles and on ASCII transfers, null on binary ones. The read and write
  // functions take its presence as the sign of ASCII mode.
  std::unique_ptr<char[]> lineBuffer;
  int direction = kControl;
  // Set on a data handle once the server has accepted the transfer command; dataLink is the way
  // back from the control handle. Both must be cleared or freed together, or one side points to a
  // deleted handle.
  FtpHandle* controlLink = nullptr;
  FtpHandle* dataLink = nullptr;
  int connectionMode = FTPLIB_PASSIVE;
  int idleSeconds = 0;
  int idleMicroseconds = 0;
  FtpIdleCallback idleCallback = nullptr;
  void* callbackArgument = nullptr;
  // Total handed to the callback. Being 32 bits wide, it starts again from 0 after 4294967295
  // bytes.
  uint32_t bytesTransferred = 0;
  int callbackInterval = 0;
  int bytesSinceCallback = 0;
  char replyText[kReplySize] = {};
  int timeoutMs = 60000;
  // Set when recv reports the end of the stream, so that buffered text is still delivered before
  // reading fails.
  bool peerClosed = false;
};

namespace {

void logSystemError(const char* word) { logError("%s: %s", word, std::strerror(errno)); }

// Messages raised on a data handle are stored in its control handle, since FtpReplyText reads from
// there. An unlinked handle stands for itself.
FtpHandle* controlOf(FtpHandle* handle) { return handle->controlLink != nullptr ? handle->controlLink : handle; }

void setReply(FtpHandle* handle, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(controlOf(handle)->replyText, kReplySize, format, args);
  va_end(args);
}

// The returned pointer owns the memory but not the socket. If it is dropped on an error path, the
// socket has to be closed by hand.
std::unique_ptr<FtpHandle> newHandle(int socket, int direction, bool withLineBuffer) {
  auto handle = std::make_unique<FtpHandle>();
  handle->socket = socket;
  handle->direction = direction;
  handle->timeoutMs = defaultTimeoutMs.load();
  handle->connectionMode = defaultConnectionMode.load();
  if (withLineBuffer) {
    handle->lineBuffer = std::make_unique<char[]>(kBufferSize);
    handle->readPosition = handle->writePosition = handle->lineBuffer.get();
    handle->spaceLeft = kBufferSize;
  }
  return handle;
}

// Waits until the socket can be read (or written on a write connection).
// With an idle callback the wait is cut into idle periods and the callback
// decides whether to go on; otherwise it is bounded by the time-out.
int FtpWaitSocket(FtpHandle* handle, bool forWrite) {
  pollfd entry{handle->socket, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
  // FtpSetOption splits the idle time, and this joins it again: 1500 ms is stored as 1 s and
  // 500000 microseconds, giving 1000 + 500.
  const int idleMs = handle->idleSeconds * 1000 + handle->idleMicroseconds / 1000;
  // Replies on the control connection are always bounded by the time-out; the callback is
  // consulted only for data handles.
  const bool idling = handle->direction != kControl && handle->idleCallback != nullptr && idleMs > 0;
  for (;;) {
    const int ready = poll(&entry, 1, idling ? idleMs : handle->timeoutMs);
    // An error or hang-up also counts as ready. The send or recv that follows then reports it.
    if (ready > 0) return 1;
    if (ready < 0) {
      // A signal ended the wait early, so it starts again with the full period.
      if (errno == EINTR) continue;
      setReply(handle, "%s", std::strerror(errno));
      return 0;
    }
    if (!idling) {
      errno = ETIMEDOUT;
      setReply(handle, "timed out waiting for the server\n");
      return 0;
    }
    // In this mode the time-out plays no part: the wait goes on for as long as the callback
    // returns non-zero.
    if (handle->idleCallback(handle, handle->bytesTransferred, handle->callbackArgument) == 0) return 0;
  }
}

// Sends every byte, waiting before each piece; false on failure.
bool sendAll(FtpHandle* handle, const char* bytes, size_t count) {
  bool ok = true;
  while (count > 0 && ok) {
    ok = FtpWaitSocket(handle, true) == 1;
    if (!ok) break;
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the process. MSG_DONTWAIT makes send take what fits and return, so blocking
    // happens only in FtpWaitSocket, where it is bounded.
    const ssize_t sent = send(handle->socket, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      // These errors mean that nothing was sent yet, so the loop waits and tries the same bytes
      // again.
      ok = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      continue;
    }
    bytes += sent;
    count -= static_cast<size_t>(sent);
  }
  return ok;
}

// One line of at most maximum - 1 chars into out, "\r\n" turned into "\n".
// A line longer than that leaves the rest buffered and gives the empty text.
int FtpReadLine(char* out, int maximum, FtpHandle* handle) {
  if (handle->direction == kWrite || !handle->lineBuffer) return -1;
  if (maximum <= 0) return 0;
  int copied = 0;
  out[0] = '\0';
  for (;;) {
    if (handle->available > 0) {
      // One place is kept for the closing NUL: with a maximum of 256 and nothing copied yet, at
      // most 255 bytes are taken.
      int take = std::min(handle->available, maximum - 1 - copied);
      const char* end = static_cast<const char*>(std::memchr(handle->readPosition, '\n', static_cast<size_t>(take)));
      if (end != nullptr) take = static_cast<int>(end - handle->readPosition) + 1;
      std::memcpy(out + copied, handle->readPosition, static_cast<size_t>(take));
      copied += take;
      out[copied] = '\0';
      handle->readPosition += take;
      handle->available -= take;
      if (end != nullptr) {
        // The test looks at the output and not at the receive buffer, so a "\r" that came in an
        // earlier packet than its "\n" is still found. "abc\r\n" shrinks from 5 to 4 characters.
        if (copied >= 2 && out[copied - 2] == '\r') {
          out[copied - 2] = '\n';
          out[--copied] = '\0';
        }
        return copied;
      }
      if (copied == maximum - 1) {
        out[0] = '\0';
        return copied;
      }
    }
    // All buffered bytes have been copied out at this point, so the buffer can be filled from its
    // start again.
    handle->readPosition = handle->writePosition = handle->lineBuffer.get();
    handle->spaceLeft = kBufferSize;
    // A last line without a line end is still returned; the call after it gets -1.
    if (handle->peerClosed) {
      errno = ECONNRESET;
      return copied > 0 ? copied : -1;
    }
    if (FtpWaitSocket(handle, false) == 0) return -1;
    const ssize_t received = recv(handle->socket, handle->writePosition, static_cast<size_t>(handle->spaceLeft), 0);
    if (received < 0) {
      if (errno == EINTR) continue;
      logSystemError("read");
      return -1;
    }
    // The loop goes round once more, and the peerClosed test above then decides between the
    // partial line and the failure.
    if (received == 0) handle->peerClosed = true;
    handle->available += static_cast<int>(received);
    handle->writePosition += received;
    handle->spaceLeft -= static_cast<int>(received);
  }
}

// Reads one whole reply and returns 1 when its first digit is the expected one. The last line
// stays in replyText, which is where callers look for a port, a path or a size.
int FtpReadReply(char expected, FtpHandle* control) {
  if (FtpReadLine(control->replyText, kReplySize, control) == -1) {
    errorPrinter("Control socket read failed: %s\n", std::strerror(errno));
    return 0;
  }
  if (traceLevel > 1) tracePrinter("%s", control->replyText);
  if (std::strlen(control->replyText) >= 4 && control->replyText[3] == '-') {
    // A dash after the code opens a multi-line reply. "220-Welcome" gives the marker "220 ", and
    // lines are read until one starts with it, so text lines in between are not taken for the end.
    char marker[5] = {control->replyText[0], control->replyText[1], control->replyText[2], ' ', '\0'};
    int lines = 0;
    do {
      if (++lines > kMaxReplyLines || FtpReadLine(control->replyText, kReplySize, control) == -1) {
        errorPrinter("Control socket read failed: %s\n", std::strerror(errno));
        return 0;
      }
      if (traceLevel > 1) tracePrinter("%s", control->replyText);
    } while (std::strncmp(control->replyText, marker, 4) != 0);
  }
  if (control->replyText[0] == expected) return 1;
  errorPrinter("%s", control->replyText);
  return 0;
}

// A line end finishes a command on the wire, so an argument holding one would reach the server as
// two commands.
bool holdsLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// Sends one command and waits for its reply, so commands and replies stay paired. A command
// refused here never reaches the server.
int FtpSendCommand(const char* command, char expected, FtpHandle* control) {
  if (control == nullptr || control->direction != kControl) return 0;
  if (holdsLineBreak(command)) {
    setReply(control, "Refused to send a command holding a line break\n");
    return 0;
  }
  if (traceLevel > 2) {
    // The password never reaches a trace.
    if (std::strncmp(command, "PASS ", 5) == 0)
      tracePrinter("PASS ***\n");
    else
      tracePrinter("%s\n", command);
  }
  // 253 characters are the limit: with "\r\n" and the closing NUL that makes 256.
  if (std::strlen(command) > kCommandSize - 3) return 0;
  char line[kCommandSize + 2];
  const int length = std::snprintf(line, sizeof line, "%s\r\n", command);
  if (!sendAll(control, line, static_cast<size_t>(length))) {
    logSystemError("write");
    return 0;
  }
  return FtpReadReply(expected, control);
}

// Formats "<word> <argument>" into the command buffer and sends it; a line
// that would not fit is refused unsent.
int sendWithArgument(const char* word, const char* argument, char expected, FtpHandle* control) {
  if (argument == nullptr) return 0;
  char command[kCommandSize];
  const int length = std::snprintf(command, sizeof command, "%s %s", word, argument);
  // snprintf returns the length it would have needed, so a cut command is recognised and a
  // shortened path is never sent.
  if (length < 0 || length >= kCommandSize) return 0;
  return FtpSendCommand(command, expected, control);
}

// The result is -1 so that a caller can close a socket and mark its field as closed in one
// assignment.
int closeSocket(int socket) {
  if (socket >= 0) close(socket);
  return -1;
}

// Connects with the wait bounded by the time-out.
bool connectBounded(int socket, const sockaddr_in& address, int timeoutMs) {
  // The socket is made non-blocking just for the connect, because a blocking connect would follow
  // the system's own time limit.
  const int flags = fcntl(socket, F_GETFL, 0);
  fcntl(socket, F_SETFL, flags | O_NONBLOCK);
  int result = connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (result != 0 && errno == EINPROGRESS) {
    pollfd entry{socket, POLLOUT, 0};
    result = poll(&entry, 1, timeoutMs);
    if (result == 1) {
      // A socket turns writable when the connect fails as well, so SO_ERROR tells which it was.
      // The code is put into errno for the caller's log line.
      int error = 0;
      socklen_t length = sizeof error;
      getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length);
      errno = error;
      result = error == 0 ? 0 : -1;
    } else {
      if (result == 0) errno = ETIMEDOUT;
      result = -1;
    }
  }
  // Restored after success and failure alike, since the later recv calls expect a blocking socket.
  fcntl(socket, F_SETFL, flags);
  return result == 0;
}

int newStreamSocket() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) {
    logSystemError("socket");
    return -1;
  }
  const int on = 1;
  if (setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    logSystemError("setsockopt");
    return closeSocket(socket);
  }
  return socket;
}

// The port is delivered in network byte order. Without a port part the "ftp" service is looked up,
// "2121" is taken as a number, and a part that starts with a letter is looked up as a service
// name.
bool resolvePort(const std::string& portPart, bool given, uint16_t* port) {
  if (given && !portPart.empty() && portPart[0] >= '0' && portPart[0] <= '9') {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(portPart.data(), portPart.data() + portPart.size(), value);
    (void)end;
    // Port 0 and numbers above 65535 are refused before the cast to 16 bits could change them.
    if (error != std::errc() || value == 0 || value > 65535) {
      errno = EINVAL;
      logSystemError("port");
      return false;
    }
    *port = htons(static_cast<uint16_t>(value));
    return true;
  }
  const servent* service = getservbyname(given ? portPart.c_str() : "ftp", "tcp");
  if (service == nullptr) {
    errorPrinter("getservbyname: unknown service '%s'\n", given ? portPart.c_str() : "ftp");
    return false;
  }
  *port = static_cast<uint16_t>(service->s_port);
  return true;
}

// A numeric address is used directly without a lookup. Otherwise the first IPv4 result is taken;
// IPv6 is not requested, as the sockets here are AF_INET.
bool resolveAddress(const std::string& host, in_addr* address) {
  if (inet_pton(AF_INET, host.c_str(), address) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    errorPrinter("gethostbyname: cannot resolve '%s'\n", host.c_str());
    return false;
  }
  *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

// Opens the data socket (passive: connected; active: listening, PORT sent)
// and returns its handle, or null.
std::unique_ptr<FtpHandle> FtpOpenDataPort(FtpHandle* control, int direction, char mode) {
  if (control->direction != kControl) return nullptr;
  if (direction != kRead && direction != kWrite) {
    setReply(control, "Invalid direction %d\n", direction);
    return nullptr;
  }
  if (mode != FTPLIB_ASCII && mode != FTPLIB_IMAGE) {
    setReply(control, "Invalid mode %c\n", mode);
    return nullptr;
  }
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (control->connectionMode == FTPLIB_PASSIVE) {
    if (!FtpSendCommand("PASV", '2', control)) return nullptr;
    const char* open = std::strchr(control->replyText, '(');
    // The reply ends in six numbers, four for the address and two for the port. Limiting the last
    // two to 255 keeps the computed port within 65535.
    unsigned values[6] = {};
    if (open == nullptr || std::sscanf(open + 1, "%u,%u,%u,%u,%u,%u", &values[0], &values[1], &values[2], &values[3],
                                       &values[4], &values[5]) != 6 ||
        values[4] > 255 || values[5] > 255) {
      setReply(control, "Unreadable PASV reply\n");
      return nullptr;
    }
    // The data connection goes to the server we are talking to, whatever
    // address the reply names.
    if (getpeername(control->socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      logSystemError("getpeername");
      return nullptr;
    }
    // The port arrives as high and low byte: "19,137" means 19 * 256 + 137 = 5001. getpeername
    // filled in the control port, which is replaced here.
    address.sin_port = htons(static_cast<uint16_t>(values[4] * 256 + values[5]));
  } else if (getsockname(control->socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    logSystemError("getsockname");
    return nullptr;
  }
  int socket = newStreamSocket();
  if (socket < 0) return nullptr;
  const linger off{0, 0};
  if (setsockopt(socket, SOL_SOCKET, SO_LINGER, &off, sizeof off) != 0) {
    logSystemError("setsockopt");
    closeSocket(socket);
    return nullptr;
  }
  if (control->connectionMode == FTPLIB_PASSIVE) {
    if (!connectBounded(socket, address, control->timeoutMs)) {
      logSystemError("connect");
      closeSocket(socket);
      return nullptr;
    }
  } else {
    // Port 0 lets the system choose a free one. The address stays that of the control connection,
    // which the server can evidently talk to.
    address.sin_port = 0;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      logSystemError("bind");
      closeSocket(socket);
      return nullptr;
    }
    if (listen(socket, 1) != 0) {
      logSystemError("listen");
      closeSocket(socket);
      return nullptr;
    }
    // The chosen port is known only after bind, so it is read back before being announced. Port
    // 5001 is sent as "19,137".
    length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address.sin_addr.s_addr);
    const unsigned port = ntohs(address.sin_port);
    char command[64];
    std::snprintf(command, sizeof command, "PORT %d,%d,%d,%d,%d,%d", bytes[0], bytes[1], bytes[2], bytes[3],
                  port >> 8, port & 0xff);
    if (!FtpSendCommand(command, '2', control)) {
      closeSocket(socket);
      return nullptr;
    }
  }
  // Only ASCII transfers get a line buffer, and this is what later selects line handling in
  // FtpReadData and FtpWriteData.
  auto data = newHandle(socket, direction, mode == FTPLIB_ASCII);
  // The settings are copied at this moment, so options changed on the control handle afterwards
  // apply from the next transfer on.
  data->idleSeconds = control->idleSeconds;
  data->idleMicroseconds = control->idleMicroseconds;
  data->callbackArgument = control->callbackArgument;
  data->callbackInterval = control->callbackInterval;
  data->timeoutMs = control->timeoutMs;
  // Without an idle time or a byte interval there is no occasion to call the callback, so it is
  // left out.
  if (control->idleSeconds != 0 || control->idleMicroseconds != 0 || control->callbackInterval != 0)
    data->idleCallback = control->idleCallback;
  return data;
}

// Waits for the server's data connection in active mode.
int FtpAcceptData(FtpHandle* data, FtpHandle* control) {
  // Both sockets are watched because a server that cannot connect says so on the control
  // connection, and waiting for data alone would miss it.
  pollfd entries[2] = {{data->socket, POLLIN, 0}, {control->socket, POLLIN, 0}};
  const int ready = poll(entries, 2, kAcceptSeconds * 1000);
  if (ready <= 0) {
    if (ready < 0)
      setReply(control, "%s", std::strerror(errno));
    else
      setReply(control, "timed out waiting for connection");
    data->socket = closeSocket(data->socket);
    return 0;
  }
  if (entries[0].revents & POLLIN) {
    const int accepted = accept(data->socket, nullptr, nullptr);
    // closeSocket may change errno, so the reason for a failed accept is kept first.
    const int savedErrno = errno;
    closeSocket(data->socket);
    // The listening socket has done its work after one connection. The handle now holds the
    // accepted socket, or -1 if accept failed.
    data->socket = accepted;
    if (accepted >= 0) return 1;
    setReply(control, "%s", std::strerror(savedErrno));
    return 0;
  }
  // Only the control connection became ready: the server replied instead of connecting, so the
  // reply is read and the open fails.
  data->socket = closeSocket(data->socket);
  FtpReadReply('2', control);
  return 0;
}

// Closes the data connection, which also tells the server that an upload is complete. It does not
// touch the control handle, so a linked caller must clear dataLink itself.
void freeDataHandle(FtpHandle* data) {
  if (data->socket >= 0) {
    shutdown(data->socket, SHUT_RDWR);
    close(data->socket);
  }
  delete data;
}

// Adds to the totals and calls the callback once more than callbackInterval bytes have gathered.
// With an interval of 10000 and pieces of 8192, the first piece is below it and the second makes
// 16384, so the callback runs and the count restarts at 0. For reads, an answer of 0 turns the
// result into 0, which ends the caller's loop; for writes the answer is ignored.
void countTransfer(FtpHandle* data, int count, bool consultCallback, int* result) {
  data->bytesTransferred += static_cast<uint32_t>(count);
  if (data->idleCallback == nullptr || data->callbackInterval == 0) return;
  data->bytesSinceCallback += count;
  if (data->bytesSinceCallback <= data->callbackInterval) return;
  const int goOn = data->idleCallback(data, data->bytesTransferred, data->callbackArgument);
  if (consultCallback && goOn == 0) *result = 0;
  data->bytesSinceCallback = 0;
}

// ASCII writing: every "\n" not preceded by "\r" goes out as "\r\n".
int FtpWriteLines(const char* bytes, int count, FtpHandle* data) {
  if (count <= 0) return count;
  char* out = data->lineBuffer.get();
  int used = 0;
  char previous = '\0';
  // The number passed in only tells the error message which of the three calls failed. The buffer
  // is emptied by resetting used after a complete send.
  auto flush = [&](int which) {
    if (sendAll(data, out, static_cast<size_t>(used))) {
      used = 0;
      return true;
    }
    errorPrinter("net_write(%d) returned %d, errno = %d\n", which, -1, errno);
    return false;
  };
  for (int i = 0; i < count; ++i) {
    if (bytes[i] == '\n' && previous != '\r') {
      // Room is checked before each single byte, because one input byte may put two into the
      // buffer.
      if (used == kBufferSize && !flush(1)) return -1;
      out[used++] = '\r';
    }
    if (used == kBufferSize && !flush(2)) return -1;
    out[used++] = bytes[i];
    previous = bytes[i];
  }
  if (used > 0 && !flush(3)) return -1;
  // Counts the caller's bytes and not the added "\r": "a\nb" sends four bytes and returns 3, so
  // callers can compare the result with what they passed.
  return count;
}

// Shared body of the get, put and listing functions. The local file is opened first, so one that
// cannot be opened costs no FTP command. A null localFile means standard input or output, which is
// flushed but not closed.
int FtpTransferFile(const char* localFile, const char* path, FtpHandle* control, int kind, char mode) {
  FILE* local = nullptr;
  if (localFile != nullptr) {
    char access[3] = {kind == FTPLIB_FILE_WRITE ? 'r' : 'w', mode == FTPLIB_IMAGE ? 'b' : '\0', '\0'};
    local = std::fopen(localFile, access);
    if (local == nullptr) {
      setReply(control, "%s", std::strerror(errno));
      return 0;
    }
  } else {
    local = kind == FTPLIB_FILE_WRITE ? stdin : stdout;
  }
  FtpHandle* data = nullptr;
  if (!FtpOpenData(path, kind, mode, control, &data)) {
    if (localFile != nullptr) std::fclose(local);
    return 0;
  }
  auto buffer = std::make_unique<char[]>(kBufferSize);
  int result = 1;
  if (kind == FTPLIB_FILE_WRITE) {
    size_t count = 0;
    while ((count = std::fread(buffer.get(), 1, kBufferSize, local)) > 0) {
      const int written = FtpWriteData(buffer.get(), static_cast<int>(count), data);
      // FtpWriteData reports either the full count or 0, so anything smaller means that the
      // connection or the server failed.
      if (written < static_cast<int>(count)) {
        errorPrinter("short write: passed %d, wrote %d\n", static_cast<int>(count), written);
        result = 0;
        break;
      }
    }
  } else {
    int count = 0;
    while ((count = FtpReadData(buffer.get(), kBufferSize, data)) > 0) {
      if (std::fwrite(buffer.get(), 1, static_cast<size_t>(count), local) != static_cast<size_t>(count)) {
        logSystemError("localfile write");
        result = 0;
        break;
      }
    }
  }
  std::fflush(local);
  if (localFile != nullptr) std::fclose(local);
  FtpCloseData(data);
  return result;
}

}  // namespace

int FtpInit() {
  if (traceLevel > 1) tracePrinter("Network initialised\n");
  return 1;
}

// The lower bound of 1 matters because poll takes a negative time as waiting without limit.
void FtpSetDefaultTimeout(int milliseconds) { defaultTimeoutMs = std::max(1, milliseconds); }

int FtpSetDefaultConnectionMode(int mode) {
  if (mode != FTPLIB_PASSIVE && mode != FTPLIB_PORT) return 0;
  defaultConnectionMode = mode;
  return 1;
}

// Takes "host" or "host:port", connects and waits for the greeting. The handle is written only on
// success, so the caller's pointer is unchanged after a failure.
int FtpConnectHost(const char* host, FtpHandle** handle) {
  if (host == nullptr || handle == nullptr) return 0;
  if (std::strlen(host) >= kHostSize) {
    errno = ENAMETOOLONG;
    logSystemError("strcpy");
    return 0;
  }
  if (!FtpInit()) {
    logSystemError("FtpInit");
    return 0;
  }
  const std::string text = host;
  const size_t colon = text.find(':');
  const std::string hostPart = text.substr(0, colon);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  if (!resolvePort(colon == std::string::npos ? std::string() : text.substr(colon + 1), colon != std::string::npos,
                   &address.sin_port) ||
      !resolveAddress(hostPart, &address.sin_addr))
    return 0;
  const int socket = newStreamSocket();
  if (socket < 0) return 0;
  if (!connectBounded(socket, address, defaultTimeoutMs.load())) {
    logSystemError("connect");
    closeSocket(socket);
    return 0;
  }
  auto control = newHandle(socket, kControl, true);
  // A server that is not ready answers with another first digit, which counts as a failed connect.
  // The unique_ptr frees the handle, but the socket must be closed explicitly.
  if (!FtpReadReply('2', control.get())) {
    closeSocket(socket);
    return 0;
  }
  *handle = control.release();
  return 1;
}

// Wraps a socket that is already connected; no greeting is read. From here the handle owns the
// socket, and FtpQuitHost or FtpCloseData closes it.
int FtpAttachControl(int socket, FtpHandle** handle) {
  if (socket < 0 || handle == nullptr) return 0;
  *handle = newHandle(socket, kControl, true).release();
  return 1;
}

// Changes one setting and returns 0 for an unknown option or a refused value. Pointers travel in
// value as integers, so the callback and its argument are cast back here.
int FtpSetOption(int option, intptr_t value, FtpHandle* handle) {
  if (handle == nullptr) return 0;
  switch (option) {
    case FTPLIB_CONNMODE:
      if (value != FTPLIB_PASSIVE && value != FTPLIB_PORT) return 0;
      handle->connectionMode = static_cast<int>(value);
      return 1;
    case FTPLIB_CALLBACK:
      handle->idleCallback = reinterpret_cast<FtpIdleCallback>(value);
      return 1;
    case FTPLIB_IDLETIME:
      // Milliseconds are split into seconds and microseconds: 1500 becomes 1 and 500000.
      handle->idleSeconds = static_cast<int>(value / 1000);
      handle->idleMicroseconds = static_cast<int>(value % 1000 * 1000);
      return 1;
    case FTPLIB_CALLBACKARG:
      handle->callbackArgument = reinterpret_cast<void*>(value);
      return 1;
    case FTPLIB_CALLBACKBYTES:
      handle->callbackInterval = static_cast<int>(value);
      return 1;
    case FTPLIB_TIMEOUT:
      if (value <= 0) return 0;
      // Capped at one day, 86400000 ms, which keeps the value within an int.
      handle->timeoutMs = static_cast<int>(std::min<intptr_t>(value, 24 * 3600 * 1000));
      return 1;
    default:
      return 0;
  }
}

// The text lies inside the handle, so it changes with the next reply and is gone once the handle
// is freed. Copy it to keep it.
const char* FtpReplyText(FtpHandle* handle) {
  if (handle == nullptr || handle->direction != kControl) return nullptr;
  return handle->replyText;
}

int FtpLogOn(const char* user, const char* password, FtpHandle* control) {
  if (user == nullptr || password == nullptr || control == nullptr || control->direction != kControl) return 0;
  if (std::strlen(user) > kLogOnArgument || std::strlen(password) > kLogOnArgument) return 0;
  // USER normally gets a '3' reply that asks for the password. A '2' reply means the server needs
  // none, so the log-on is complete without PASS.
  if (!sendWithArgument("USER", user, '3', control)) return control->replyText[0] == '2' ? 1 : 0;
  return sendWithArgument("PASS", password, '2', control);
}

// Runs the steps in the order the protocol needs: transfer type, data socket, transfer command,
// and in active mode the accept. The data pointer is set only when all of them succeed.
int FtpOpenData(const char* path, int kind, char mode, FtpHandle* control, FtpHandle** data) {
  if (control == nullptr || data == nullptr || control->direction != kControl) return 0;
  if (path == nullptr && (kind == FTPLIB_FILE_READ || kind == FTPLIB_FILE_WRITE)) {
    setReply(control, "Missing path argument for file transfer\n");
    return 0;
  }
  // Tested before TYPE goes out, so a refused path leaves the server's state unchanged.
  if (path != nullptr && holdsLineBreak(path)) {
    setReply(control, "Refused to send a command holding a line break\n");
    return 0;
  }
  char type[8];
  std::snprintf(type, sizeof type, "TYPE %c", mode);
  if (!FtpSendCommand(type, '2', control)) return 0;
  // Indexed by kind, so the order must match the FTPLIB constants. The range test below keeps the
  // null entry and anything past the end from being used.
  static const char* const words[] = {nullptr, "NLST", "LIST", "RETR", "STOR"};
  if (kind < FTPLIB_DIR || kind > FTPLIB_FILE_WRITE) {
    setReply(control, "Invalid open type %d\n", kind);
    return 0;
  }
  char command[kCommandSize];
  const int length = path != nullptr ? std::snprintf(command, sizeof command, "%s %s", words[kind], path)
                                     : std::snprintf(command, sizeof command, "%s", words[kind]);
  // A command that is too long is refused before a data socket exists, which leaves nothing to
  // clean up.
  if (length < 0 || length >= kCommandSize) return 0;
  auto opened = FtpOpenDataPort(control, kind == FTPLIB_FILE_WRITE ? kWrite : kRead, mode);
  if (!opened) return 0;
  // A '1' reply announces that the transfer is starting. On any other reply no completion message
  // will follow, so the handle is freed directly instead of through FtpCloseData, which would wait
  // for one.
  if (!FtpSendCommand(command, '1', control)) {
    freeDataHandle(opened.release());
    return 0;
  }
  FtpHandle* handle = opened.release();
  handle->controlLink = control;
  control->dataLink = handle;
  // In active mode the server connects only after it has accepted the command, so the accept
  // cannot come earlier.
  if (control->connectionMode == FTPLIB_PORT && !FtpAcceptData(handle, control)) {
    FtpCloseData(handle);
    return 0;
  }
  *data = handle;
  return 1;
}

// Returns the number of bytes stored, at most one line per call in ASCII mode. End of data, an
// error, a wrong handle and a callback that says stop all give 0.
int FtpReadData(void* buffer, int maximum, FtpHandle* data) {
  if (data == nullptr || data->direction != kRead || buffer == nullptr || maximum <= 0) return 0;
  int count = 0;
  if (data->lineBuffer) {
    count = std::max(0, FtpReadLine(static_cast<char*>(buffer), maximum, data));
  } else if (FtpWaitSocket(data, false) == 1) {
    ssize_t received = 0;
    do {
      received = recv(data->socket, buffer, static_cast<size_t>(maximum), 0);
    } while (received < 0 && errno == EINTR);
    count = received < 0 ? 0 : static_cast<int>(received);
  }
  if (count > 0) countTransfer(data, count, true, &count);
  return count;
}

// Returns count when all bytes were sent and 0 otherwise; a partly sent block is not reported as
// such. The call returns after the bytes are handed to the system, and the server's verdict comes
// with FtpCloseData.
int FtpWriteData(const void* bytes, int count, FtpHandle* data) {
  if (data == nullptr || data->direction != kWrite || bytes == nullptr || count <= 0) return 0;
  int written = 0;
  if (data->lineBuffer)
    written = std::max(0, FtpWriteLines(static_cast<const char*>(bytes), count, data));
  else
    written = sendAll(data, static_cast<const char*>(bytes), static_cast<size_t>(count)) ? count : 0;
  if (written > 0) countTransfer(data, written, false, &written);
  return written;
}

// For a data handle the result is the server's completion reply, so an upload counts as done only
// when this returns 1. For a control handle it drops the connection without QUIT, frees an open
// data handle too and returns 0. The handle is invalid afterwards in both cases.
int FtpCloseData(FtpHandle* handle) {
  if (handle == nullptr) return 0;
  if (handle->direction == kRead || handle->direction == kWrite) {
    FtpHandle* control = handle->controlLink;
    // The data connection is closed before the reply is read, because during an upload the server
    // recognises the end of the file by it and replies only then.
    freeDataHandle(handle);
    if (control == nullptr) return 1;
    control->dataLink = nullptr;
    return FtpReadReply('2', control);
  }
  if (handle->direction != kControl) return 1;
  if (handle->dataLink != nullptr) {
    handle->dataLink->controlLink = nullptr;
    freeDataHandle(handle->dataLink);
  }
  closeSocket(handle->socket);
  delete handle;
  return 0;
}

int FtpSiteCommand(const char* argument, FtpHandle* control) {
  return sendWithArgument("SITE", argument, '2', control);
}

int FtpSystemType(char* buffer, int size, FtpHandle* control) {
  if (buffer == nullptr || size <= 0 || !FtpSendCommand("SYST", '2', control)) return 0;
  // Skips the three-digit code and the space: "215 UNIX Type: L8" gives "UNIX". A longer word is
  // cut to size - 1 characters.
  const char* text = std::strlen(control->replyText) > 4 ? control->replyText + 4 : "";
  const size_t length = std::min(std::strcspn(text, " \n"), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return 1;
}

int FtpMakeDir(const char* path, FtpHandle* control) { return sendWithArgument("MKD", path, '2', control); }

int FtpChangeDir(const char* path, FtpHandle* control) { return sendWithArgument("CWD", path, '2', control); }

int FtpParentDir(FtpHandle* control) { return FtpSendCommand("CDUP", '2', control); }

int FtpRmdir(const char* path, FtpHandle* control, bool useRmd) {
  if (path == nullptr) return 0;
  const char* word = useRmd ? "RMD" : "XRMD";
  if (sendWithArgument(word, path, '2', control)) return 1;
  errorPrinter("Command '%s %s' failed.\n", word, path);
  return 0;
}

int FtpRmdir(const std::string& path, FtpHandle* control, bool useRmd) {
  // c_str() would end at an embedded NUL, and the command would then name a different, shorter
  // path.
  if (path.find('\0') != std::string::npos) return 0;
  std::string copy = path;
  std::replace(copy.begin(), copy.end(), '\\', '/');
  return FtpRmdir(copy.c_str(), control, useRmd);
}

int FtpCurrentDir(char* buffer, int size, FtpHandle* control) {
  if (buffer == nullptr || size <= 0 || !FtpSendCommand("PWD", '2', control)) return 0;
  const char* open = std::strchr(control->replyText, '"');
  if (open == nullptr) return 0;
  ++open;
  // The path stands between quotes, so a reply of 257 "/home/data" gives /home/data. A path longer
  // than the buffer is cut without an error.
  const size_t length = std::min(std::strcspn(open, "\"\n"), static_cast<size_t>(size - 1));
  std::memcpy(buffer, open, length);
  buffer[length] = '\0';
  return 1;
}

int FtpFileSize(const char* path, int* size, char mode, FtpHandle* control) {
  if (path == nullptr || size == nullptr) return 0;
  char type[8];
  std::snprintf(type, sizeof type, "TYPE %c", mode);
  // TYPE goes first because a server may count a file differently in ASCII and binary mode.
  if (!FtpSendCommand(type, '2', control) || !sendWithArgument("SIZE", path, '2', control)) return 0;
  // "213 <size>": both numbers must be whole and the size not negative.
  const char* text = control->replyText;
  const char* end = text + std::strlen(text);
  int code = 0;
  auto parsed = std::from_chars(text, end, code);
  if (parsed.ec != std::errc() || parsed.ptr == end || *parsed.ptr != ' ') return 0;
  int value = 0;
  parsed = std::from_chars(parsed.ptr + 1, end, value);
  // "213 1048576" gives 1048576. Sizes above 2147483647 do not fit an int and fail here, as does
  // other text after the number; size is then left unchanged.
  if (parsed.ec != std::errc() || value < 0 || std::strspn(parsed.ptr, " \n") != static_cast<size_t>(end - parsed.ptr))
    return 0;
  *size = value;
  return 1;
}

int FtpModTime(const char* path, char* buffer, int size, FtpHandle* control) {
  if (buffer == nullptr || size <= 0 || !sendWithArgument("MDTM", path, '2', control)) return 0;
  // Returns the time as the server wrote it, without the reply code and without converting it.
  const char* text = std::strlen(control->replyText) > 4 ? control->replyText + 4 : "";
  const size_t length = std::min(std::strcspn(text, "\n"), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return 1;
}

int FtpRenameFile(const char* oldPath, const char* newPath, FtpHandle* control) {
  if (oldPath == nullptr || newPath == nullptr || holdsLineBreak(newPath)) return 0;
  char check[kCommandSize];
  // The second command is checked before the first is sent, because a rename stopped between RNFR
  // and RNTO would leave the server waiting for the new name. The limit equals the 253 characters
  // FtpSendCommand allows.
  if (std::snprintf(check, sizeof check, "RNTO %s", newPath) >= kCommandSize - 2) return 0;
  if (!sendWithArgument("RNFR", oldPath, '3', control)) return 0;
  return sendWithArgument("RNTO", newPath, '2', control);
}

int FtpDelete(const char* path, FtpHandle* control) { return sendWithArgument("DELE", path, '2', control); }

int FtpQuitHost(FtpHandle* control) {
  if (control == nullptr || control->direction != kControl) return 0;
  // An open transfer is finished first, since its completion reply would otherwise be read as the
  // answer to QUIT.
  if (control->dataLink != nullptr) FtpCloseData(control->dataLink);
  const int result = FtpSendCommand("QUIT", '2', control);
  closeSocket(control->socket);
  // The handle is freed whatever the server answered, so it must not be used after a result of 0
  // either.
  delete control;
  return result;
}

// Sends NLST, or LIST in the function below. A null path lists the server's current directory, as
// the command then goes out without an argument.
int FtpListNames(const char* localFile, const char* path, FtpHandle* control) {
  return FtpTransferFile(localFile, path, control, FTPLIB_DIR, FTPLIB_ASCII);
}

int FtpListLong(const char* localFile, const char* path, FtpHandle* control) {
  return FtpTransferFile(localFile, path, control, FTPLIB_DIR_VERBOSE, FTPLIB_ASCII);
}

int FtpGetFile(const char* localFile, const char* path, char mode, FtpHandle* control) {
  return FtpTransferFile(localFile, path, control, FTPLIB_FILE_READ, mode);
}

int FtpPutFile(const char* localFile, const char* path, char mode, FtpHandle* control) {
  return FtpTransferFile(localFile, path, control, FTPLIB_FILE_WRITE, mode);
}

// Passing null restores printing to standard output, so the pointer can be called without a test.
// The printer applies to the whole process and not to one connection.
void FtpSetErrorPrinter(FtpPrinter printer) { errorPrinter = printer != nullptr ? printer : printToStandardOutput; }

void FtpSetTracePrinter(FtpPrinter printer) { tracePrinter = printer != nullptr ? printer : printToStandardOutput; }
