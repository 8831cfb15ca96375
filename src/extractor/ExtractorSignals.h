#pragma once

#include <boost/signals2/signal.hpp>
#include <string>

// What the extractor's scans and batch runs announce. The extractor is one;
// its parts emit through a reference to it.
struct ExtractorSignals {
  boost::signals2::signal<void()> scanStarted;
  boost::signals2::signal<void()> processingStarted;
  boost::signals2::signal<void()> processingFinished;
  // Clips and frames found.
  boost::signals2::signal<void(long const&, long const&)> scanFinished;
  // Level 1 information, 2 results, 3 frame notices, 4 warnings and errors.
  boost::signals2::signal<void(unsigned, std::string const&)> message;
  boost::signals2::signal<void(long const&)> progress;
  // After the frame loop of a clip or sequence.
  boost::signals2::signal<void()> framesRead;
  // The frame count of each clip or sequence as its processing starts.
  boost::signals2::signal<void(long const&)> clipFrameCount;
  // A single clip's report: its path, the data rows written, the columns and
  // the separator.
  boost::signals2::signal<void(std::string const&, long const&, long const&, char)> reportWritten;
};
