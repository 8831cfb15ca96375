/*
 * Moves files to and from an ftp server over one logged-in control connection. openUrl connects,
 * logs in and enters the folder; fileOpen only notes the file's path and permissions; each read or
 * write then opens its own data transfer, runs it from the start of the file and closes it. The
 * current directory lives on the server and copies share the connection, so a change of folder
 * through one object shows in the others. Inner helpers throw ErrorValue, which openUrl and the
 * transfer methods catch and return.
 */
#include "fileio/FileSystemFtp.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/PathFunctions.h"
#include "fileio/FtpClient.h"

namespace {

constexpr const char* kMasked = "***";
constexpr const char* kNoFolderAfterHost = "The directory path of this URL names no folder after the host.";

// The path of an "ftp://" URL: from the first '/' at index 7 or later.
std::string pathOfUrl(const std::string& url) {
  const size_t slash = url.size() > 7 ? url.find('/', 7) : std::string::npos;
  if (slash == std::string::npos) throw ErrorValue("%s", kNoFolderAfterHost);
  return url.substr(slash);
}

// One read or write call of the client moves at most INT_MAX bytes.
int pieceOf(int64_t remaining) { return static_cast<int>(std::min<int64_t>(remaining, INT_MAX)); }

}  // namespace

FileSystemFtp::FtpConnection::FtpConnection() : ErrorObject(0, "FileSystemFtp::FtpConnection") {}

FileSystemFtp::FtpConnection::~FtpConnection() { close(); }

std::string FileSystemFtp::maskPassword(const std::string& url) {
  const size_t pathStart = url.find('/', std::min<size_t>(6, url.size()));
  const size_t at = url.find('@');
  if (at == std::string::npos || (pathStart != std::string::npos && at > pathStart)) return url;
  const size_t colon = url.find(':', std::min<size_t>(6, url.size()));
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + kMasked + url.substr(at);
}

void FileSystemFtp::FtpConnection::parseUrl(const std::string& url, std::string& host, std::string& user,
                                            std::string& password, const std::string& defaultUser,
                                            const std::string& defaultPassword) {
  // After this test the URL has at least 6 characters, which the cuts from index 6 depend on.
  if (url.compare(0, 6, "ftp://") != 0) throw ErrorValue("URL '%s' is not an ftp URL!", maskPassword(url).c_str());
  const size_t colon = url.find(':', 6);
  const size_t pathStart = url.find('/', 6);
  size_t at = url.find('@');
  // An '@' behind the first '/' belongs to the path and marks no login.
  if (at != std::string::npos && pathStart != std::string::npos && at > pathStart) at = std::string::npos;
  user.clear();
  password.clear();
  const size_t hostEnd = pathStart == std::string::npos ? url.size() : pathStart;
  if (at != std::string::npos) {
    if (colon != std::string::npos && colon < at) {
      user = url.substr(6, colon - 6);
      password = url.substr(colon + 1, at - colon - 1);
    } else {
      user = url.substr(6, at - 6);
    }
    host = url.substr(at + 1, hostEnd - std::min(hostEnd, at + 1));
  } else {
    host = url.substr(6, hostEnd - 6);
  }
  // The default login is taken as a pair: with no user in the URL, a password given there is
  // dropped too.
  if (user.empty()) {
    user = defaultUser;
    password = defaultPassword;
  }
}

void FileSystemFtp::FtpConnection::open(const std::string& url, const std::string& defaultUser,
                                        const std::string& defaultPassword) {
  if (control != nullptr) {
    reportError("open: Already connected to host '%s'.", host.c_str());
    throw ErrorValue("Already connected to host '%s'.", host.c_str());
  }
  std::string user;
  std::string password;
  parseUrl(url, host, user, password, defaultUser, defaultPassword);
  printDebug("open:\nhost='%s'\nuser='%s'\npass='%s'", host.c_str(), user.c_str(), kMasked);
  if (!FtpConnectHost(host.c_str(), &control)) {
    control = nullptr;
    reportError("open: Cannot connect to host '%s'", host.c_str());
    throw ErrorValue("Cannot connect to host '%s'", host.c_str());
  }
  printDebug("Connection to '%s' succeeded.", host.c_str());
  // The handle stays set after a refused login; openUrl then drops the connection object, whose
  // destructor quits.
  if (!FtpLogOn(user.c_str(), password.c_str(), control)) {
    reportError("open: Cannot login as %s:%s to host '%s'", user.c_str(), kMasked, host.c_str());
    throw ErrorValue("Cannot login as %s:%s to host '%s'", user.c_str(), kMasked, host.c_str());
  }
  printDebug("Login '%s/%s' succeeded.", user.c_str(), kMasked);
}

void FileSystemFtp::FtpConnection::close() {
  if (control != nullptr) {
    if (FtpQuitHost(control))
      printDebug("close: Closed connection to host '%s'.", host.c_str());
    else
      reportError("close: Failed to close connection to host '%s'.", host.c_str());
    // Cleared whether or not the quit succeeded, so that the destructor does not quit a second
    // time.
    control = nullptr;
  }
  host.clear();
}

FileSystemFtp::FileSystemFtp() : ErrorObject(0, "FileSystemFtp") {}

// The copy shares the connection instead of making its own: both objects use one login and one
// current directory on the server.
FileSystemFtp::FileSystemFtp(const FileSystemFtp& other)
    : FileSystem(other),
      ErrorObject(0, "FileSystemFtp"),
      connection(other.connection),
      permissions(other.permissions),
      defaultUser(other.defaultUser),
      defaultPassword(other.defaultPassword) {}

FileSystemFtp::~FileSystemFtp() = default;

std::unique_ptr<FileSystem> FileSystemFtp::clone() const { return std::make_unique<FileSystemFtp>(*this); }

void FileSystemFtp::setDefaultLogin(const std::string& user, const std::string& password) {
  defaultUser = user;
  defaultPassword = password;
}

ErrorValue FileSystemFtp::openUrl(const std::string& url, bool create, int permissionBits) {
  // Unlike the local file systems, which close first, this one refuses and leaves the open
  // connection as it is.
  if (isConnected()) {
    reportError("openUrl: Already connected to host '%s'.", host());
    return ErrorValue("Already connected to host '%s'. Please close this connection first.", host());
  }
  try {
    // A new object rather than the old one reopened, so copies still holding the old one are not
    // pulled onto another host.
    connection = std::make_shared<FtpConnection>();
    connection->open(url, defaultUser, defaultPassword);
    ErrorValue entered = create ? createDirPath(maskPassword(url), permissionBits) : changeDir(pathOfUrl(url));
    // Thrown so that the catch below drops the connection, as it does for a failed login or a URL
    // without a folder.
    if (entered.isError) throw entered;
  } catch (const ErrorValue& error) {
    connection.reset();
    return error;
  }
  permissions = permissionBits;
  return ErrorValue();
}

ErrorValue FileSystemFtp::closeUrl() {
  // Closes the shared object itself, so copies lose their connection as well. A failure to quit is
  // only logged.
  if (connection) connection->close();
  fileName.clear();
  return ErrorValue();
}

ErrorValue FileSystemFtp::fileOpen(const char* name, int mode, int permissionBits) {
  if (name == nullptr || *name == '\0') return ErrorValue("No file name specified.");
  accessMode = mode;
  permissions = permissionBits;
  std::string path = name;
  toForwardSlashes(path);
  if (!isConnected()) {
    reportError("fileOpen: no open ftp connection.");
    return ErrorValue("Failed to open file: No open ftp connection.");
  }
  try {
    if (path.compare(0, 6, "ftp://") == 0) path = pathOfUrl(path);
  } catch (const ErrorValue& error) {
    return error;
  }
  // No transfer starts here, so a missing file shows up only at the first read. A relative name
  // costs a request to the server for its current directory.
  fileName = isAbsolutePath(path) ? path : getCurrentDir() + path;
  if (mode < 0 || mode > 2) {
    connection.reset();
    return ErrorValue("Unknown mode for ftp open");
  }
  return ErrorValue();
}

ErrorValue FileSystemFtp::fileClose() {
  // The server has nothing left to close: each transfer is closed by the call that opened it.
  fileName.clear();
  return ErrorValue();
}

ErrorValue FileSystemFtp::fileSeek(int64_t, int) { return ErrorValue(); }

ErrorValue FileSystemFtp::fileGetFileSize(const std::string&, int64_t*) {
  return ErrorValue("FileSystemFtp::fileGetFileSize() not implemented.");
}

std::string FileSystemFtp::transferPath() {
  std::string directory = fileName;
  const std::string name = splitFileName(directory);
  // getCurrentDir ends in '/', hence the added one: in "/data/" the file "/data/a.txt" is sent as
  // "a.txt", from elsewhere by its full path.
  return directory + "/" == getCurrentDir() ? name : fileName;
}

FtpHandle* FileSystemFtp::openTransfer(const std::string& path, int kind, const char* refusal) {
  FtpHandle* data = nullptr;
  // Image mode carries the bytes unchanged. The refusal text is a format whose two places take the
  // file name and the host, in that order. The caller has to close the handle returned.
  if (!FtpOpenData(path.c_str(), kind, FTPLIB_IMAGE, control(), &data)) {
    if (kind == FTPLIB_FILE_READ)
      reportError("fileRead: Cannot get access to file '%s' on host '%s'.", fileName.c_str(), host());
    throw ErrorValue(refusal, fileName.c_str(), host());
  }
  return data;
}

ErrorValue FileSystemFtp::fileRead(void* buffer, int64_t offset, int64_t size) {
  try {
    if (!isConnected()) throw ErrorValue("No open ftp connection.");
    // Each call starts a new transfer at the first byte, so any other offset, -1 included, is
    // refused.
    if (offset != 0)
      throw ErrorValue("Internal error: FileSystemFtp does not support offsets directly. Use a memory buffered "
                       "file accessor.");
    FtpHandle* data = openTransfer(transferPath(), FTPLIB_FILE_READ, "Cannot get read access to file '%s' on host '%s'.");
    char* out = static_cast<char*>(buffer);
    int64_t received = 0;
    while (received < size) {
      // A call may bring less than asked and counts in int: 3000000000 bytes need at least two
      // calls, the first asking for 2147483647.
      const int count = FtpReadData(out + received, pieceOf(size - received), data);
      if (count <= 0) break;
      received += count;
    }
    // Closed before the count is judged, so the handle is released after a short read too.
    FtpCloseData(data);
    if (received < size) {
      reportError("fileRead: Failed to read '%s' (could only read %lld bytes of %lld).", fileName.c_str(),
                  static_cast<long long>(received), static_cast<long long>(size));
      throw ErrorValue("Failed to read '%s' (could only read %lld bytes of %lld).", fileName.c_str(),
                       static_cast<long long>(received), static_cast<long long>(size));
    }
  } catch (const ErrorValue& error) {
    reportError("fileRead '%s' failed: %s", fileName.c_str(), error.message.c_str());
    return error;
  }
  return ErrorValue();
}

ErrorValue FileSystemFtp::fileTryRead(void* buffer, int64_t offset, int64_t size, int64_t* bytesRead) {
  try {
    if (bytesRead == nullptr) throw ErrorValue("Internal error: FileSystemFtp::fileTryRead bytesRead paramete is NULL.");
    *bytesRead = 0;
    if (!isConnected()) throw ErrorValue("No open ftp connection.");
    if (offset != 0)
      throw ErrorValue("Internal error: FileSystemFtp does not support offsets directly. Use a memory buffered "
                       "file accessor.");
    FtpHandle* data = openTransfer(transferPath(), FTPLIB_FILE_READ, "Cannot get read access to file '%s' on host '%s'.");
    // There is one call only, so fewer bytes than asked is a normal success; a size of 0 counts as
    // a failure.
    const int count = size > 0 ? FtpReadData(buffer, pieceOf(size), data) : 0;
    FtpCloseData(data);
    if (count <= 0) {
      reportError("fileTryRead: Failed to read '%s'.", fileName.c_str());
      throw ErrorValue("Failed to read '%s'.", fileName.c_str());
    }
    *bytesRead = count;
  } catch (const ErrorValue& error) {
    // The pointer is tested again because the first throw above arrives here with a null one.
    if (bytesRead != nullptr) *bytesRead = 0;
    reportError("fileRead '%s' failed: %s", fileName.c_str(), error.message.c_str());
    return error;
  }
  return ErrorValue();
}

ErrorValue FileSystemFtp::fileWrite(const void* buffer, int64_t offset, int64_t size) {
  try {
    if (!isConnected()) throw ErrorValue("No open ftp connection.");
    if (offset != 0) throw ErrorValue("FileSystemFtp does not support offsets directly. Use FileSystemUrl instead.");
    // Worked out before the transfer opens, as it asks the server for the current directory, and
    // kept for the CHMOD below.
    const std::string path = transferPath();
    FtpHandle* data = openTransfer(path, FTPLIB_FILE_WRITE, "Cannot get write access to file '%s' on host '%s'.");
    const char* in = static_cast<const char*>(buffer);
    int64_t sent = 0;
    while (sent < size) {
      const int count = FtpWriteData(in + sent, pieceOf(size - sent), data);
      if (count <= 0) break;
      sent += count;
    }
    // The transfer must be finished before another command goes out on the control connection.
    if (!FtpCloseData(data)) throw ErrorValue("Could not close file.");
    char mode[16];
    // The mode is sent in octal: 420 becomes "644", giving "CHMOD 644 a.txt".
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(permissions));
    const std::string chmod = std::string("CHMOD ") + mode + " " + path;
    if (!FtpSiteCommand(chmod.c_str(), control())) throw ErrorValue("Could not CHMOD file.");
    // Checked last, so a short upload is still closed and given its permissions before the error
    // is returned.
    if (sent < size)
      throw ErrorValue("Failed to write '%s' (could only write %lld bytes of %lld).", fileName.c_str(),
                       static_cast<long long>(sent), static_cast<long long>(size));
  } catch (const ErrorValue& error) {
    reportError("fileWrite '%s' failed: %s", fileName.c_str(), error.message.c_str());
    return error;
  }
  return ErrorValue();
}

ErrorValue FileSystemFtp::makeDir(const std::string& path, int permissionBits) {
  if (path.empty()) return ErrorValue();
  if (!isConnected()) return ErrorValue("There is no ftp connection open.");
  std::string copy = path;
  toForwardSlashes(copy);
  // Entering the directory is the test for its existence, so one that is already there counts as
  // success.
  if (FtpChangeDir(copy.c_str(), control())) {
    FtpParentDir(control());
    return ErrorValue();
  }
  if (!FtpMakeDir(copy.c_str(), control())) {
    reportError("makeDir: Cannot create the directory '%s' on host '%s'.", copy.c_str(), host());
    return ErrorValue("Cannot create the directory '%s' on host '%s'.", copy.c_str(), host());
  }
  char mode[16];
  std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(permissionBits));
  // A refused CHMOD is ignored here, whereas fileWrite fails on it.
  FtpSiteCommand((std::string("CHMOD ") + mode + " " + copy).c_str(), control());
  return ErrorValue();
}

ErrorValue FileSystemFtp::removeDir(const std::string& path, bool useRmd) {
  if (!isConnected()) return ErrorValue("There is no ftp connection open.");
  std::string copy = path;
  toForwardSlashes(copy);
  // The closing '/' decides: "old/" removes a directory, "old" deletes a file.
  if (!copy.empty() && copy.back() == '/') {
    copy.pop_back();
    if (!FtpRmdir(copy, control(), useRmd)) return ErrorValue("Failed to remove directory '%s' (FtpRmdir).", copy.c_str());
    return ErrorValue();
  }
  if (!FtpDelete(copy.c_str(), control())) return ErrorValue("Failed to remove file '%s' (FtpDelete).", copy.c_str());
  return ErrorValue();
}

ErrorValue FileSystemFtp::changeDir(const std::string& path) {
  if (path.empty()) return ErrorValue();
  if (!isConnected()) return ErrorValue("There is no ftp connection open.");
  std::string copy = path;
  toForwardSlashes(copy);
  if (copy.back() != '/') copy += '/';
  // Joined here so the server gets a full path: "run" in "/data/" becomes "/data/run/".
  if (copy.front() != '/') copy = getCurrentDir() + copy;
  if (!FtpChangeDir(copy.c_str(), control())) {
    reportError("changeDir: Cannot change into directory '%s'", copy.c_str());
    return ErrorValue("Cannot change into directory '%s'", copy.c_str());
  }
  return ErrorValue();
}

std::string FileSystemFtp::getCurrentDir() {
  if (!isConnected()) return std::string();
  std::string directory(8192, '\0');
  if (!FtpCurrentDir(directory.data(), static_cast<int>(directory.size()), control())) {
    reportError("Cannot PWD on ftp host.");
    return std::string();
  }
  // Cuts the buffer at the end of the text. The '/' added next means that an empty result stands
  // for failure only, which exists relies on.
  directory.resize(std::strlen(directory.c_str()));
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

// SIZE answers for a file without touching it. Only a server without SIZE
// gets the rename there and back; an entry SIZE refuses may be a folder.
bool FileSystemFtp::fileExistsThere(const std::string& name) {
  int size = 0;
  if (FtpFileSize(name.c_str(), &size, FTPLIB_IMAGE, control())) return true;
  // Fetched before any further command, since it is the reply to SIZE that decides.
  const char* reply = FtpReplyText(control());
  const bool sizeUnknown = std::strncmp(reply, "500", 3) == 0 || std::strncmp(reply, "502", 3) == 0;
  // Entering a folder moves the server's current directory; exists moves it back.
  if (!sizeUnknown) return FtpChangeDir(name.c_str(), control()) == 1;
  const std::string temporary = name + "RenamedTempFtp";
  if (!FtpRenameFile(name.c_str(), temporary.c_str(), control())) return false;
  if (!FtpRenameFile(temporary.c_str(), name.c_str(), control())) {
    reportError("exists: could not rename '%s' back from '%s'.", name.c_str(), temporary.c_str());
    return false;
  }
  return true;
}

bool FileSystemFtp::exists(const std::string& path) {
  // Without the starting folder there would be no way back, so nothing is tried.
  const std::string saved = getCurrentDir();
  if (saved.empty()) {
    reportError("exists: Internal error : could not retrieve the current directory.");
    return false;
  }
  std::string directory = path;
  toForwardSlashes(directory);
  const std::string name = splitFileName(directory);
  bool answer = false;
  // An empty directory part makes changeDir succeed without moving, so a bare name is looked up in
  // the current folder.
  if (changeDir(directory).isError) {
    printMessage("exists: directory '%s' does not exist.", directory.c_str());
  } else {
    printMessage("exists: directory '%s' exists.", directory.c_str());
    // An empty name means the path was only a folder, and entering it has answered the question.
    answer = name.empty() || fileExistsThere(name);
  }
  // Runs whether or not the folder was entered, since copies sharing the connection see the same
  // current directory. A failure is logged and the answer stands.
  if (changeDir(saved).isError) reportError("exists: failed to change back to '%s'.", saved.c_str());
  return answer;
}
