/*
 * Turns a seed or named actions into steps, replays them through WalkSession and gathers the
 * checks that fail. A step is an index into WalkSession::actions() with a raw choice. walk,
 * failsLike and describe all go through runSession, which builds a new session on the fixture and
 * home folders prepared once by the constructor. A finding of walk can go to shrink, and the steps
 * that remain to describe for printing.
 */
#include "LookWalk.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/TemporaryFolder.h"

namespace AppTest {

// Names that match no action are passed over as long as one other matches; the throw comes only
// when nothing is left to draw from.
LookWalk::LookWalk(const std::vector<std::string>& actions) {
  // Before the fixtures' looks start any thread.
  WalkSession::blockTerminationSignals();
  const auto& known = WalkSession::actions();
  for (size_t i = 0; i < known.size(); ++i) {
    if (actions.empty() || std::find(actions.begin(), actions.end(), known[i].name) != actions.end()) {
      mActions.push_back(static_cast<int>(i));
    }
  }
  if (mActions.empty()) throw std::invalid_argument("no known action among those given");
  mWork = std::make_unique<TestSupport::TemporaryFolder>("lumora-walk");
  mFixtures = mWork->file("fixtures");
  mHome = mWork->file("home");
  WalkSession::makeFixtures(mFixtures, mHome);
}

// Defined here because the header only forward-declares TemporaryFolder, and unique_ptr needs the
// complete type to delete it.
LookWalk::~LookWalk() = default;

std::vector<WalkStep> LookWalk::randomSteps(uint32_t seed, size_t count) const {
  std::mt19937 random(seed);
  // The constructor refuses an empty mActions, so size() - 1 cannot wrap around.
  std::uniform_int_distribution<size_t> action(0, mActions.size() - 1);
  std::vector<WalkStep> steps(count);
  for (WalkStep& step : steps) {
    step.action = mActions[action(random)];
    step.choice = static_cast<uint32_t>(random());
  }
  return steps;
}

WalkStep LookWalk::step(const std::string& action, uint32_t choice) {
  const auto& known = WalkSession::actions();
  for (size_t i = 0; i < known.size(); ++i) {
    if (known[i].name == action) return {static_cast<int>(i), choice};
  }
  throw std::invalid_argument("no action named " + action);
}

// Adds to the report it is given, so walk's counts run on across sessions. A failing step counts
// as performed and is described too; a skipped one leaves no description.
std::unique_ptr<WalkFailure> LookWalk::runSession(const std::vector<WalkStep>& steps, size_t& index, Report& report,
                                                  std::vector<std::string>* descriptions) {
  WalkSession session(mFixtures, mHome);
  for (; index < steps.size(); ++index) {
    try {
      if (!session.perform(steps[index])) {
        ++report.skipped;
        continue;
      }
      ++report.performed;
      if (descriptions) descriptions->push_back(session.description());
    } catch (const WalkFailure& failure) {
      ++report.performed;
      if (descriptions) descriptions->push_back(session.description());
      // Moves past the failing step so that walk's next session starts behind it. Otherwise a step
      // that fails first in a fresh session would be run again without end.
      ++index;
      return std::make_unique<WalkFailure>(failure);
    }
  }
  return nullptr;
}

LookWalk::Report LookWalk::walk(const std::vector<WalkStep>& steps) {
  Report report;
  size_t index = 0;
  while (index < steps.size()) {
    const size_t start = index;
    std::unique_ptr<WalkFailure> failure = runSession(steps, index, report, nullptr);
    if (!failure) break;
    // One finding a check: the same check failing again is most likely the
    // same fault on another path.
    const bool known = std::any_of(report.findings.begin(), report.findings.end(),
                                   [&](const Finding& finding) { return finding.failure.check == failure->check; });
    if (!known) {
      // The range is half open: a session begun at step 3 that fails at step 5 leaves index at 6
      // and keeps steps 3, 4 and 5.
      report.findings.push_back({*failure, std::vector<WalkStep>(steps.begin() + static_cast<long>(start),
                                                                 steps.begin() + static_cast<long>(index))});
    }
  }
  return report;
}

// A run that ends in a different check counts as no match, which keeps shrink from drifting to
// another fault.
bool LookWalk::failsLike(const std::vector<WalkStep>& steps, const WalkFailure& failure) {
  Report report;
  size_t index = 0;
  std::unique_ptr<WalkFailure> found = runSession(steps, index, report, nullptr);
  return found && found->check == failure.check;
}

// Delta debugging: tries the sequence without each of n chunks, growing n
// when no chunk can go, until single steps cannot go or time is up.
std::vector<WalkStep> LookWalk::shrink(const Finding& finding, std::chrono::seconds budget) {
  // The time is looked at between runs, so the last run may end after it. A budget of zero returns
  // the steps unchanged.
  const auto deadline = std::chrono::steady_clock::now() + budget;
  std::vector<WalkStep> steps = finding.steps;
  size_t chunks = 2;
  while (steps.size() > 1 && std::chrono::steady_clock::now() < deadline) {
    // Rounded up: 10 steps in 4 chunks give sizes 3, 3, 3 and 1.
    const size_t size = (steps.size() + chunks - 1) / chunks;
    bool dropped = false;
    for (size_t start = 0; start < steps.size() && std::chrono::steady_clock::now() < deadline; start += size) {
      std::vector<WalkStep> without(steps.begin(), steps.begin() + static_cast<long>(start));
      without.insert(without.end(), steps.begin() + static_cast<long>(std::min(start + size, steps.size())),
                     steps.end());
      if (failsLike(without, finding.failure)) {
        steps = without;
        // One chunk fewer keeps the chunk size: 8 steps in 4 chunks of 2 become 6 steps in 3
        // chunks of 2.
        chunks = std::max<size_t>(chunks - 1, 2);
        dropped = true;
        break;
      }
    }
    if (dropped) continue;
    if (size == 1) break;
    // The cap makes the size end at exactly 1: 5 steps are tried in 2, 4, then 5 chunks, of sizes
    // 3, 2 and 1.
    chunks = std::min(chunks * 2, steps.size());
  }
  return steps;
}

std::string LookWalk::describe(const std::vector<WalkStep>& steps) {
  Report report;
  size_t index = 0;
  std::vector<std::string> descriptions;
  std::unique_ptr<WalkFailure> failure = runSession(steps, index, report, &descriptions);
  std::ostringstream text;
  for (size_t i = 0; i < descriptions.size(); ++i) text << "  " << i + 1 << ". " << descriptions[i] << "\n";
  if (failure) text << "  fails " << failure->check << ": " << failure->detail << "\n";
  return text.str();
}

}  // namespace AppTest
