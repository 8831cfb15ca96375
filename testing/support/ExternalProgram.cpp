/*
 * Runs a program to its end and returns its exit status, optionally collecting what it prints.
 * runProgram spawns the child, drains the pipe and then reaps the child; programOutput builds on
 * it and turns a status other than 0 into an exception.
 */
#include "support/ExternalProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace TestSupport {

namespace {

// Reads the pipe until the writer closes it.
void collect(int fd, std::string& output) {
  char buffer[4096];
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      // A read error ends the collecting as the end of output does, keeping the text so far.
      return;
    }
  }
}

int waitForExit(pid_t child) {
  int status = 0;
  pid_t ended = -1;
  do {
    ended = waitpid(child, &status, 0);
  } while (ended == -1 && errno == EINTR);
  // Exit statuses are never negative, so -1 stays distinct from them.
  if (ended != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

int runProgram(const std::vector<std::string>& arguments, std::string* output) {
  if (arguments.empty()) return -1;
  int pipeEnds[2] = {-1, -1};
  // Close-on-exec keeps the pipe out of programs other threads start meanwhile;
  // the child's copy on its standard output is kept open by dup2.
  if (output != nullptr && pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;

  std::vector<char*> argv;
  // The pointers refer to the caller's strings, which outlive the spawn call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr) posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);

  if (output != nullptr) {
    // Closed before collecting, since read reports the end only when no write end is open.
    close(pipeEnds[1]);
    // Drained before waiting: a child that fills the pipe would block and never exit.
    if (spawned == 0) collect(pipeEnds[0], *output);
    close(pipeEnds[0]);
  }
  if (spawned != 0) return -1;
  return waitForExit(child);
}

std::string programOutput(const std::vector<std::string>& arguments) {
  std::string output;
  const int status = runProgram(arguments, &output);
  if (status != 0) {
    throw std::runtime_error((arguments.empty() ? std::string("no program") : arguments.front()) + " exited with " +
                             std::to_string(status));
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r' || output.back() == ' ')) output.pop_back();
  return output;
}

// Fixed at compile time by the macro.
const char* pythonInterpreter() { return LUMORA_PYTHON; }

}  // namespace TestSupport
