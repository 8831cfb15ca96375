/*
 * Pins down how programs are run for the tests: the status returned, arguments passed as they are,
 * and output collected in full and appended to the caller's string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ExternalProgram.h"

using TestSupport::runProgram;

TEST(ExternalProgram, ExitStatusOrMinusOne) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  // A program killed by a signal, one that cannot be found and an empty command all give -1, while
  // 255 stays an ordinary exit status.
  const Case cases[] = {
      {{"true"}, 0},
      {{"sh", "-c", "exit 3"}, 3},
      {{"/bin/sh", "-c", "exit 255"}, 255},
      {{"sh", "-c", "kill -KILL $$"}, -1},
      {{"/nonexistent/lumora-program"}, -1},
      {{"lumora-no-such-program-on-path"}, -1},
      {{}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runProgram(c.arguments), c.status) << (c.arguments.empty() ? "(none)" : c.arguments.back());
    std::string output;
    EXPECT_EQ(runProgram(c.arguments, &output), c.status);
    EXPECT_EQ(output, "");
  }
}

TEST(ExternalProgram, ArgumentsReachTheProgramUnchangedWithoutAShell) {
  std::string output = "kept:";
  // printf reuses its format for each argument, so the empty last one still shows as a bare |.
  ASSERT_EQ(runProgram({"printf", "%s|", "a b", "$(id)", "'; exit 1", ""}, &output), 0);
  EXPECT_EQ(output, "kept:a b|$(id)|'; exit 1||");
}

TEST(ExternalProgram, OutputLargerThanAPipeIsCollectedWhole) {
  std::string output;
  // Waiting for the exit before reading would leave head blocked on its write.
  ASSERT_EQ(runProgram({"head", "-c", "300000", "/dev/zero"}, &output), 0);
  EXPECT_EQ(output, std::string(300000, '\0'));
}

TEST(ExternalProgram, PythonInterpreterHasTheCheckersModules) {
  std::string output;
  ASSERT_EQ(runProgram({TestSupport::pythonInterpreter(), "-c", "import numpy, PyOpenColorIO; print('ok')"}, &output),
            0);
  EXPECT_EQ(output, "ok\n");
}
