#pragma once

#include <string>
#include <vector>

#include "base/BasicLoggerOutput.h"

// Helpers for tests that meet files and outside programs.
namespace LutTestSupport {

// A fresh folder below the system's temporary folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Runs a program with an argument vector (no shell); returns its exit status,
// -1 when it could not be started.
int run(const std::vector<std::string>& args);

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);

// The numbers of a text file, in order.
std::vector<double> readNumbers(const std::string& path);

// Collects what the process logger writes while it lives.
class LogCapture : public BasicLoggerOutput {
 public:
  LogCapture();
  ~LogCapture() override;
  void write(const char* text) override { m_text += text; }
  bool contains(const std::string& text) const { return m_text.find(text) != std::string::npos; }
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;
};

std::string dataPath(const std::string& name);
const char* python();

}  // namespace LutTestSupport
