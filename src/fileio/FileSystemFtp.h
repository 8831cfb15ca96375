#pragma once

#include <memory>
#include <string>

#include "base/ErrorObject.h"
#include "fileio/FileSystem.h"

struct FtpHandle;

// "ftp://[user[:password]@]host[:port]/path" URLs. Files move whole, in
// binary mode, from offset 0: a read retrieves the file from its start, a
// write stores the bytes as the whole file and then sets its permissions with
// SITE CHMOD. Random access needs a memory-buffered accessor in front.
// Copies share the control connection; the last one to go quits it.
// Passwords never reach a log line.
class FileSystemFtp : public FileSystem, public ErrorObject {
 public:
  class FtpConnection : public ErrorObject {
   public:
    FtpConnection();
    ~FtpConnection() override;
    FtpConnection(const FtpConnection&) = delete;
    FtpConnection& operator=(const FtpConnection&) = delete;

    // Parses the URL, connects and logs on; throws ErrorValue. A URL
    // without a user logs on with the default login.
    void open(const std::string& url, const std::string& defaultUser, const std::string& defaultPassword);
    // QUIT when connected; forgets the host.
    void close();
    bool isOpen() const { return control != nullptr; }
    FtpHandle* handle() const { return control; }
    const std::string& getHost() const { return host; }

    // Splits the URL into host (with its port part), user and password;
    // throws ErrorValue when it is not an FTP URL.
    static void parseUrl(const std::string& url, std::string& host, std::string& user, std::string& password,
                         const std::string& defaultUser, const std::string& defaultPassword);

   private:
    FtpHandle* control = nullptr;
    std::string host;
  };

  FileSystemFtp();
  // Shares the connection.
  FileSystemFtp(const FileSystemFtp& other);
  ~FileSystemFtp() override;

  ErrorValue openUrl(const std::string& url, bool create, int permissions) override;
  ErrorValue closeUrl() override;
  ErrorValue fileOpen(const char* name, int accessMode, int permissions) override;
  ErrorValue fileClose() override;
  ErrorValue fileSeek(int64_t offset, int origin) override;
  ErrorValue fileRead(void* buffer, int64_t offset, int64_t size) override;
  ErrorValue fileTryRead(void* buffer, int64_t offset, int64_t size, int64_t* bytesRead) override;
  ErrorValue fileWrite(const void* buffer, int64_t offset, int64_t size) override;
  ErrorValue fileGetFileSize(const std::string& name, int64_t* size) override;
  ErrorValue makeDir(const std::string& path, int permissions) override;
  bool exists(const std::string& path) override;
  ErrorValue removeDir(const std::string& path, bool useRmd) override;
  ErrorValue changeDir(const std::string& path) override;
  std::string getCurrentDir() override;
  std::unique_ptr<FileSystem> clone() const override;

  bool isConnected() const { return connection && connection->isOpen(); }
  // The URL with its password shown as "***", for messages and logs.
  static std::string maskPassword(const std::string& url);
  // The login used for URLs that name no user ("ftp"/"zqw" unless set).
  void setDefaultLogin(const std::string& user, const std::string& password);

 private:
  FtpHandle* control() const { return connection->handle(); }
  const char* host() const { return connection->getHost().c_str(); }
  // The file name as sent: bare when it lies in the current directory.
  std::string transferPath();
  // Opens a data connection for the file; throws ErrorValue with the text given.
  FtpHandle* openTransfer(const std::string& path, int kind, const char* refusal);
  bool fileExistsThere(const std::string& name);

  std::shared_ptr<FtpConnection> connection;
  int permissions = 0;
  std::string defaultUser = "ftp";
  std::string defaultPassword = "zqw";
};
