/*
 * Starts helper programs with posix_spawnp and builds the strings handed to them. Both ways of
 * running a program go through spawn, whose process id is then waited for: on the calling thread
 * in spawnAndWait, on a detached thread in spawnDetached. showInFileManager moves its whole
 * attempt to a detached thread, because it needs the exit code of dbus-send before it can choose
 * to open the parent folder instead.
 */
#include "platform/gui/Desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace Platform {

namespace {

// The arguments must end with a null pointer; the first is both the name looked up in PATH and the
// child's own argv[0]. The result is the child's process id, or -1 when it could not be started.
pid_t spawn(const char* const* arguments) {
  pid_t child = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The desktop's helpers run silently: their failures are not ours to show.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The program blocks its termination signals to read them itself; its
  // helpers must not inherit that.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Without this flag the empty signal mask set above would be ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  const int result =
      posix_spawnp(&child, arguments[0], &actions, &attributes, const_cast<char* const*>(arguments), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0 ? child : -1;
}

// Returns the raw wait status, to be decoded with WIFEXITED and its kin. A signal can interrupt
// waitpid, so it is called again.
int waitForChild(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return status;
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/" and "b.txt" gives ".".
std::string parentFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool spawnDetached(const std::string& program, const std::string& firstArgument, const std::string& secondArgument) {
  std::vector<const char*> arguments = {program.c_str(), firstArgument.c_str()};
  // An empty second argument is left out, not passed on as an empty string.
  if (!secondArgument.empty()) arguments.push_back(secondArgument.c_str());
  arguments.push_back(nullptr);
  const pid_t child = spawn(arguments.data());
  if (child < 0) return false;
  // A child that is not waited for stays a zombie after it ends. The thread holds only a copy of
  // the process id, so it may outlive this call.
  std::thread([child] { waitForChild(child); }).detach();
  return true;
}

bool spawnAndWait(const char* const* arguments) {
  const pid_t child = spawn(arguments);
  if (child < 0) return false;
  const int status = waitForChild(child);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void openWithDefaultProgram(const std::string& path) { spawnDetached("xdg-open", path); }

void showInFileManager(const std::string& path) {
  const std::string clean = collapseSlashes(path);
  // dbus-send splits an array at commas; fileUri turns a comma into %2C, so "/tmp/a,b" stays one
  // element.
  const std::string uri = "array:string:" + fileUri(clean);
  const char* const arguments[] = {"dbus-send",
                                   "--session",
                                   "--print-reply",
                                   "--dest=org.freedesktop.FileManager1",
                                   "/org/freedesktop/FileManager1",
                                   "org.freedesktop.FileManager1.ShowItems",
                                   uri.c_str(),
                                   "string:",
                                   nullptr};
  // The strings are copied because uri ends with this call. The closing null pointer is left out,
  // as no std::string can be made from it, and is added again inside the thread.
  std::thread([arguments = std::vector<std::string>(arguments, arguments + 8), clean] {
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
    if (!spawnAndWait(pointers.data())) openWithDefaultProgram(parentFolder(clean));
  }).detach();
}

std::string collapseSlashes(const std::string& path) {
  std::string result;
  for (char c : path) {
    if (c == '/' && !result.empty() && result.back() == '/') continue;
    result.push_back(c);
  }
  return result;
}

std::string fileUri(const std::string& absolutePath) {
  static const char* kHex = "0123456789ABCDEF";
  std::string uri = "file://";
  // The bytes are taken as unsigned so that c >> 4 stays within 0 to 15: 0xC3 gives "%C3", where a
  // negative char would index before kHex.
  for (unsigned char c : absolutePath) {
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '_' || c == '.' || c == '~' || c == '/';
    if (unreserved) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

}  // namespace Platform
