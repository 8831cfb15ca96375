#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "PictureDifference.h"

namespace LookFidelity {

// The table the program prints: one row per look and path, columns
// separated by '|': look, path, then against the look and again against the
// viewer's picture the max, 99th percentile and mean |difference| in 16-bit
// codes and where the largest is ("x,y" and the channel); or "error: " and
// why the path failed.
class FidelityTable {
 public:
  // A row over its allowance counts as a failure.
  void add(const std::string& look, const std::string& path, const PictureDifference& fromLook,
           const PictureDifference& fromViewer);
  void addFailure(const std::string& look, const std::string& path, const std::string& reason);
  // Whether a path failed or some sample of a row strayed past its
  // allowance, against the look or the viewer.
  bool hasFailures() const { return mFailures > 0; }
  // The header line, then a line per row in the order added.
  void print(std::ostream& out) const;

 private:
  struct Row {
    std::string look;
    std::string path;
    std::string values;
  };
  std::vector<Row> mRows;
  int mFailures = 0;
};

}  // namespace LookFidelity
