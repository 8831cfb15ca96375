#pragma once

#include <string>
#include <vector>

class MetaDataInterface;

// The text outputs of a batch run: each written whole or not at all, and the
// ones that could not be written kept, in the order they failed, for the
// run's summary, as are the clips whose processing failed. The run names its
// outputs itself: a symbolic link at such a name is replaced by the output,
// never written through.
class OutputFiles {
 public:
  explicit OutputFiles(MetaDataInterface& reporter) : reporter(reporter) {}
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Writes bytes as the whole of path; an earlier file there stays as it was
  // unless every byte reached the disk. A failure is kept for the run's
  // summary; the caller reports it.
  bool writeTextFile(const std::string& path, const std::string& bytes);
  // Writes a text output and reports it finished at level 2, or its failure
  // at level 4.
  bool writeTextOutput(const std::string& path, const std::string& text, const char* kind);
  void recordFailedOutput(const std::string& path) { failedOutputs.push_back(path); }
  void recordFailedClip(const std::string& path) { failedClips.push_back(path); }
  // Forgets the failures of an earlier run.
  void clear() {
    failedOutputs.clear();
    failedClips.clear();
  }
  const std::vector<std::string>& getFailedOutputs() const { return failedOutputs; }
  const std::vector<std::string>& getFailedClips() const { return failedClips; }

 private:
  MetaDataInterface& reporter;
  std::vector<std::string> failedOutputs;
  std::vector<std::string> failedClips;
};
