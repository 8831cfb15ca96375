#pragma once

class ErrorValue;

namespace sefra {

// Work split into parts 0 .. n-1 as the runner of its parts sees it: the work
// of one part, which may run on any thread, for several indices at once. An
// exception leaving it is reported as that part's error.
class ParallelParts {
 public:
  virtual ErrorValue processPart(int part) = 0;

 protected:
  ~ParallelParts() = default;
};

}  // namespace sefra
