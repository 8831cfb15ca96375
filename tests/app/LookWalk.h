#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "WalkSession.h"

namespace TestSupport {
class TemporaryFolder;
}

namespace AppTest {

// Random walks of a colourist's actions through the real program, checked
// step by step against the model (see WalkSession). A failed check ends the
// session; the walk goes on in a fresh one, so a long walk finds more than
// its first fault. Each fault is shrunk to the shortest sequence of steps
// found that still fails the same check.
class LookWalk {
 public:
  struct Finding {
    WalkFailure failure;
    // The steps from the session's start to the failing one.
    std::vector<WalkStep> steps;
  };
  struct Report {
    size_t performed = 0;
    size_t skipped = 0;
    std::vector<Finding> findings;
  };

  // The actions the walk draws from, by name; all when empty.
  explicit LookWalk(const std::vector<std::string>& actions = {});
  ~LookWalk();
  LookWalk(const LookWalk&) = delete;
  LookWalk& operator=(const LookWalk&) = delete;

  std::vector<WalkStep> randomSteps(uint32_t seed, size_t count) const;
  // The step of the action with that name, taken with that choice.
  static WalkStep step(const std::string& action, uint32_t choice = 0);
  Report walk(const std::vector<WalkStep>& steps);
  // Drops steps while the sequence fails the same check (delta debugging),
  // within the time given.
  std::vector<WalkStep> shrink(const Finding& finding, std::chrono::seconds budget);
  // The steps as performed, one a line, with the failure they end in.
  std::string describe(const std::vector<WalkStep>& steps);

 private:
  // Runs the steps in a fresh session up to the first failure; the number
  // of steps it consumed in index (all when none failed).
  std::unique_ptr<WalkFailure> runSession(const std::vector<WalkStep>& steps, size_t& index, Report& report,
                                          std::vector<std::string>* descriptions);
  bool failsLike(const std::vector<WalkStep>& steps, const WalkFailure& failure);

  std::vector<int> mActions;
  std::unique_ptr<TestSupport::TemporaryFolder> mWork;
  std::string mFixtures;
  std::string mHome;
};

}  // namespace AppTest
