#include "LutTestSupport.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/BasicLogger.h"

extern char** environ;

namespace LutTestSupport {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumora-luts-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  if (made != nullptr) m_path = made;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<double> readNumbers(const std::string& path) {
  std::ifstream in(path);
  std::vector<double> numbers;
  double value = 0.0;
  while (in >> value) numbers.push_back(value);
  return numbers;
}

LogCapture::LogCapture() : BasicLoggerOutput("test capture") { BasicLogger::instance()->addOutput(this); }

LogCapture::~LogCapture() { BasicLogger::resetOutputs(); }

std::string dataPath(const std::string& name) { return std::string(LUMORA_TEST_DATA_DIR) + "/" + name; }

const char* python() { return LUMORA_PYTHON; }

}  // namespace LutTestSupport
