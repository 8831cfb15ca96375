#include "support/gui/PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace GuiTest {

namespace {

class XServer {
 public:
  XServer() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
      mReason = "pipe failed";
      return;
    }
    const std::string fd = std::to_string(pipeEnds[1]);
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", fd, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Neither output stays tied to ours: a server outliving a crashed test
    // would hold ctest's pipe open and stall the run until the entry's timeout.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const int spawned = posix_spawnp(&mPid, "Xvfb", &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
      close(pipeEnds[0]);
      mReason = "Xvfb could not be started";
      mPid = -1;
      return;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    while (poll(&wait, 1, 20000) > 0) {
      char c = 0;
      if (read(pipeEnds[0], &c, 1) != 1 || c == '\n') break;
      number.push_back(c);
    }
    close(pipeEnds[0]);
    if (number.empty()) {
      mReason = "Xvfb did not report its display";
      return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    // No session bus for the test: starting one on demand costs seconds.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    mReady = true;
  }
  ~XServer() {
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      waitpid(mPid, nullptr, 0);
    }
  }

  bool ready(std::string& reason) const {
    reason = mReason;
    return mReady;
  }

 private:
  pid_t mPid = -1;
  bool mReady = false;
  std::string mReason;
};

}  // namespace

bool usePrivateDisplay(std::string& reason) {
  static XServer server;
  return server.ready(reason);
}

}  // namespace GuiTest
