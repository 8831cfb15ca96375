/*
 * Runs a Python script as a child process and waits for it, so the movie file is finished when its
 * path is returned to the benchmark.
 */
#include "BenchMovies.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

std::string generatedMovie(const std::string& name, const std::vector<std::string>& options) {
  const std::string path = "/tmp/lumora-bench-" + std::to_string(getpid()) + "-" + name;
  std::vector<std::string> arguments{LUMORA_PYTHON, std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py",
                                     path};
  arguments.insert(arguments.end(), options.begin(), options.end());
  // These pointers refer into arguments, which must not change until the spawn; the null entry
  // ends the list.
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  int status = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || waitpid(child, &status, 0) < 0 ||
      status != 0)
    std::abort();
  return path;
}
