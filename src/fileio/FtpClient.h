#pragma once

#include <cstdint>
#include <string>

// A small RFC 959 client with a flat interface: every connection, control or
// data, is one FtpHandle; each command sends one line and checks the first
// digit of the server's reply. Functions return 1 for success and 0 for
// failure unless said otherwise; the last reply line stays readable through
// FtpReplyText. Every wait on the network is bounded by the handle's time-out
// (60 s unless set), so a silent server ends an operation with an error.
// Command arguments holding a line break are refused unsent.

struct FtpHandle;

// Called when an idle wait times out or after a callback interval of bytes;
// returning 0 aborts the transfer.
using FtpIdleCallback = int (*)(FtpHandle* handle, uint32_t bytesTransferred, void* argument);
using FtpPrinter = int (*)(const char* format, ...);

enum FtpOption : int {
  FTPLIB_CONNMODE = 1,
  FTPLIB_CALLBACK = 2,
  FTPLIB_IDLETIME = 3,
  FTPLIB_CALLBACKARG = 4,
  FTPLIB_CALLBACKBYTES = 5,
  // Bound of every network wait in milliseconds (not a protocol setting).
  FTPLIB_TIMEOUT = 6
};
enum FtpConnectionMode : int { FTPLIB_PASSIVE = 1, FTPLIB_PORT = 2 };
enum FtpOpenKind : int { FTPLIB_DIR = 1, FTPLIB_DIR_VERBOSE = 2, FTPLIB_FILE_READ = 3, FTPLIB_FILE_WRITE = 4 };
constexpr char FTPLIB_ASCII = 'A';
constexpr char FTPLIB_IMAGE = 'I';

// Nothing to start on POSIX sockets; succeeds at once.
int FtpInit();
// host: a name or dotted IPv4 address, optionally ":" and a port number or
// service name ("ftp" when absent). Reads the greeting.
int FtpConnectHost(const char* host, FtpHandle** handle);
// Wraps an already connected control socket without reading a greeting.
int FtpAttachControl(int socket, FtpHandle** handle);
int FtpSetOption(int option, intptr_t value, FtpHandle* handle);
// The time-out new connections start with, in milliseconds.
void FtpSetDefaultTimeout(int milliseconds);
// The data-connection mode new control connections start with (passive
// unless set); lets callers that only see a URL choose active mode.
int FtpSetDefaultConnectionMode(int mode);
const char* FtpReplyText(FtpHandle* handle);
int FtpLogOn(const char* user, const char* password, FtpHandle* control);

int FtpOpenData(const char* path, int kind, char mode, FtpHandle* control, FtpHandle** data);
// Bytes received; 0 at the end of the data or on failure.
int FtpReadData(void* buffer, int maximum, FtpHandle* data);
// Bytes sent, all of them or 0 on failure.
int FtpWriteData(const void* bytes, int count, FtpHandle* data);
// A data connection: closes it and returns the check of the transfer reply.
// A control connection: closes it (and its open data connection); returns 0.
int FtpCloseData(FtpHandle* handle);

int FtpSiteCommand(const char* argument, FtpHandle* control);
int FtpSystemType(char* buffer, int size, FtpHandle* control);
int FtpMakeDir(const char* path, FtpHandle* control);
int FtpChangeDir(const char* path, FtpHandle* control);
int FtpParentDir(FtpHandle* control);
// RMD when useRmd is set, XRMD otherwise.
int FtpRmdir(const char* path, FtpHandle* control, bool useRmd);
// Backslashes become '/' first; a path holding NUL is refused.
int FtpRmdir(const std::string& path, FtpHandle* control, bool useRmd);
int FtpCurrentDir(char* buffer, int size, FtpHandle* control);
int FtpFileSize(const char* path, int* size, char mode, FtpHandle* control);
int FtpModTime(const char* path, char* buffer, int size, FtpHandle* control);
int FtpRenameFile(const char* oldPath, const char* newPath, FtpHandle* control);
int FtpDelete(const char* path, FtpHandle* control);
// QUIT, then the handle (and an open data connection) is closed and freed.
int FtpQuitHost(FtpHandle* control);

// Whole listings and files to or from a local file (null: standard output or
// standard input).
int FtpListNames(const char* localFile, const char* path, FtpHandle* control);
int FtpListLong(const char* localFile, const char* path, FtpHandle* control);
int FtpGetFile(const char* localFile, const char* path, char mode, FtpHandle* control);
int FtpPutFile(const char* localFile, const char* path, char mode, FtpHandle* control);

void FtpSetErrorPrinter(FtpPrinter printer);
void FtpSetTracePrinter(FtpPrinter printer);
