/*
 * Starts a program beside the test with its standard output on a pipe, and hands that output over
 * line by line. The constructor sets the pid and the pipe's read end only on success, so readLine
 * and stop do nothing after a failed start. Text read past a line end waits in pending for the
 * next call.
 */
#include "support/BackgroundProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace TestSupport {

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& arguments, const std::string& errorFile) {
  if (arguments.empty()) return;
  int pipeEnds[2] = {-1, -1};
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or reading would never see the end of the output.
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return;
  }
  child = pid;
  output = pipeEnds[0];
}

BackgroundProgram::~BackgroundProgram() { stop(); }

std::string BackgroundProgram::readLine(int timeoutMs) {
  while (output >= 0) {
    const size_t end = pending.find('\n');
    if (end != std::string::npos) {
      // With "ab\ncd" pending this returns "ab" and keeps "cd".
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      return line;
    }
    // The bound applies to each wait, so it starts anew after every piece received.
    pollfd entry{output, POLLIN, 0};
    const int ready = poll(&entry, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    // An unfinished line stays in pending. A blank line also returns an empty string.
    if (ready <= 0) return std::string();
    char buffer[512];
    const ssize_t got = read(output, buffer, sizeof buffer);
    if (got <= 0) return std::string();
    pending.append(buffer, static_cast<size_t>(got));
  }
  return std::string();
}

void BackgroundProgram::stop() {
  if (child > 0) {
    kill(child, SIGTERM);
    int status = 0;
    while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
    // Clearing both fields makes a second stop, such as the destructor's, harmless.
    child = -1;
  }
  if (output >= 0) close(output);
  output = -1;
}

}  // namespace TestSupport
