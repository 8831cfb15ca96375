#pragma once

#include <string>

// Running statistics of a series of samples with an exponential average.
class RunningStatistics {
 public:
  explicit RunningStatistics(double alpha);
  // Reads the members from the toString form.
  explicit RunningStatistics(const std::string& text);

  // Empties the statistics; alpha stays, and maximum and minimum are replaced
  // by the next first sample.
  void reset();
  // Adds a sample; returns the new count.
  int add(double x);

  int count() const { return count_; }
  double average() const { return average_; }
  double maximum() const { return maximum_; }
  double minimum() const { return minimum_; }
  double last() const { return last_; }
  // sum / count; not a number without samples.
  double mean() const;

  // average:last:maximum:minimum:alpha:sum:count
  std::string toString() const;
  void fromString(const std::string& text);

 private:
  double average_ = 0;
  double last_ = 0;
  double maximum_ = 0;
  double minimum_ = 0;
  double alpha_ = 0;
  double sum_ = 0;
  int count_ = 0;
};
