#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/ErrorValue.h"
#include "gui/Settings.h"

namespace {

const std::string& home() {
  static const std::string path = [] {
    std::string folder = "/dev/shm/lumora-fuzz-settings-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    setenv("HOME", folder.c_str(), 1);
    return folder;
  }();
  return path;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void readKeys(Gui::Settings& settings, std::string& out) {
  out += std::to_string(settings.getInt("MainWindow.x", -1));
  out += std::to_string(settings.getUnsigned("MainWindow.width", 7u));
  out += std::to_string(settings.getFloat("Viewer.gamma", 2.4f));
  out += std::to_string(settings.getDouble("Viewer.exposure", 0.5));
  out += settings.getBool("Viewer.bypass", true) ? "t" : "f";
  out += settings.getString("Folders.looks", "none");
  out += settings.getString("a", "none");
}

}  // namespace

// Loads the input as the settings file, reads typed keys and saves; then
// starts twice more from what was saved. The keys must read the same after
// the first save, and once the store has written the file, further starts
// must leave it as it is.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = home() + "/com.kova.fuzz.config";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) __builtin_trap();
  if (size != 0 && std::fwrite(data, 1, size, file) != size) __builtin_trap();
  std::fclose(file);
  std::string keys[3];
  std::string saved[3];
  for (int start = 0; start < 3; ++start) {
    {
      Gui::Settings settings("fuzz");
      readKeys(settings, keys[start]);
      if (settings.save().isError) __builtin_trap();
    }
    saved[start] = fileText(path);
  }
  if (keys[0] != keys[1] || keys[1] != keys[2] || saved[1] != saved[2]) __builtin_trap();
  return 0;
}
