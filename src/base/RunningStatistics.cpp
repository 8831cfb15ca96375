/*
 * Folds samples one at a time into a sum, extremes and an exponentially weighted average without
 * storing them, and carries that state through colon-separated text, which is read back in the
 * order it was written.
 */
#include "base/RunningStatistics.h"

#include <sstream>

RunningStatistics::RunningStatistics(double alpha) : alpha_(alpha) {}

RunningStatistics::RunningStatistics(const std::string& text) { fromString(text); }

void RunningStatistics::reset() {
  average_ = 0;
  last_ = 0;
  sum_ = 0;
  count_ = 0;
}

int RunningStatistics::add(double x) {
  if (count_ == 0) {
    sum_ = average_ = last_ = maximum_ = minimum_ = x;
    count_ = 1;
    return count_;
  }
  sum_ += x;
  // With alpha 0.25, an average of 10 and a sample of 20 give 0.75 * 10 + 0.25 * 20 = 12.5.
  average_ = (1 - alpha_) * average_ + alpha_ * x;
  if (x < minimum_) minimum_ = x;
  if (x > maximum_) maximum_ = x;
  last_ = x;
  return ++count_;
}

double RunningStatistics::mean() const { return sum_ / count_; }

std::string RunningStatistics::toString() const {
  std::ostringstream out;
  out << average_ << ':' << last_ << ':' << maximum_ << ':' << minimum_ << ':' << alpha_ << ':'
      << sum_ << ':' << count_;
  return out.str();
}

void RunningStatistics::fromString(const std::string& text) {
  std::istringstream in(text);
  auto readPiece = [&in](auto& member) {
    std::string piece;
    std::getline(in, piece, ':');
    std::istringstream value(piece);
    // A failed read of an empty piece leaves its target alone, so clearing first makes missing
    // pieces zero.
    member = {};
    value >> member;
  };
  readPiece(average_);
  readPiece(last_);
  readPiece(maximum_);
  readPiece(minimum_);
  readPiece(alpha_);
  readPiece(sum_);
  readPiece(count_);
}
