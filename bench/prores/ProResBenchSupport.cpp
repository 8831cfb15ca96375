/*
 * Gives the ProRes benchmarks one temporary folder, created on first use, and runs ffmpeg behind
 * fixed leading options, with exit status 0 as the only success.
 */
#include "ProResBenchSupport.h"

#include <filesystem>

#include "support/ExternalProgram.h"

std::string benchFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "lumora-bench-prores";
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder.string();
}

bool ffmpeg(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
  return TestSupport::runProgram(arguments) == 0;
}
