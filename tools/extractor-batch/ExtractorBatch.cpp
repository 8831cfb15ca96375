// Scans a clip path and runs the metadata extractor's batch over it, as a
// client of the extractor would: settings first, then the scan, then the
// driver. Reports go to standard error as "<level>: <text>"; a table-mode
// report goes to standard output.
//
// usage: lumora_extractor_batch [options] PATH
//   --output DIR        output folder
//   --separator S       CSV separator ("tab" for a tab, "" for none)
//   --range START END   frames START to END
//   --look --xmp --xmp-per-clip --audio --frameline --crc --lens-lag --hex --table
//   --single-mxf        PATH is one camera MXF clip, processed without a scan
//   -h, --help          this usage on standard output, and nothing else
// The exit statuses and the messages after a run are in the usage (kUsage).
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"

namespace {

struct Options {
  std::string path;
  bool singleMxf = false;
  bool help = false;
};

const char* const kUsage =
    "usage: lumora_extractor_batch [--output DIR] [--separator S] [--range START END] [--look] [--xmp]"
    " [--xmp-per-clip] [--audio] [--frameline] [--crc] [--lens-lag] [--hex] [--table] [--single-mxf] PATH\n"
    "       lumora_extractor_batch -h | --help\n"
    "\n"
    "Scans PATH (a clip, or a folder of clips and frame sequences) and writes the reports of what it\n"
    "finds; reports go to standard error as \"<level>: <text>\", a --table report to standard output.\n"
    "\n"
    "Exit status:\n"
    "  0  every clip found was processed and every output written (also after -h)\n"
    "  1  the scan or the run failed: \"scan failed: <reason>\" or \"batch run failed: <reason>\"\n"
    "     (PATH cannot be read, or the one clip it names is damaged)\n"
    "  2  wrong command line: this usage on standard error\n"
    "  3  clips could not be processed or outputs could not be written, listed after the run:\n"
    "     \"N clips could not be processed:\" and \"N outputs could not be written:\", a path a line\n"
    "  4  all else done, but clips of the folder could not be read and were left out, listed after\n"
    "     the run: \"N clips were refused:\", then \"<path>: <reason>\" a line\n";

using Switch = std::function<void(MetaDataExtractor&, bool)>;

const std::map<std::string, Switch>& switches() {
  static const std::map<std::string, Switch> table{
      {"--look", &MetaDataExtractor::setLookOutput},           {"--xmp", &MetaDataExtractor::setXmpOutput},
      {"--xmp-per-clip", &MetaDataExtractor::setXmpPerClip},   {"--audio", &MetaDataExtractor::setAudioExtraction},
      {"--frameline", &MetaDataExtractor::setFramelineOutput}, {"--crc", &MetaDataExtractor::setCrcCheck},
      {"--lens-lag", &MetaDataExtractor::setLensLag},          {"--hex", &MetaDataExtractor::setHexOutput},
      {"--table", &MetaDataExtractor::setTableOutput},
  };
  return table;
}

bool parseFrame(const std::string& text, int& frame) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value > 0x7FFFFFFF) return false;
  frame = static_cast<int>(value);
  return true;
}

// Applies the options to the extractor; false for a command line it cannot
// use. A help option asks for the usage alone, whatever else is given.
bool parseArguments(const std::vector<std::string>& arguments, MetaDataExtractor& extractor, Options& options) {
  bool usable = true;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto found = switches().find(argument);
    const size_t left = arguments.size() - i - 1;
    if (found != switches().end()) {
      found->second(extractor, true);
    } else if (argument == "-h" || argument == "--help") {
      options.help = true;
    } else if (argument == "--single-mxf") {
      options.singleMxf = true;
    } else if (argument == "--output" && left >= 1) {
      extractor.setOutputFolder(arguments[++i]);
    } else if (argument == "--separator" && left >= 1) {
      extractor.setCsvSeparator(arguments[++i]);
    } else if (argument == "--range" && left >= 2) {
      int start = 0, end = 0;
      usable = usable && parseFrame(arguments[i + 1], start) && parseFrame(arguments[i + 2], end);
      extractor.setRangeStart(start);
      extractor.setRangeEnd(end);
      i += 2;
    } else if (argument.rfind("--", 0) != 0 && options.path.empty()) {
      options.path = argument;
    } else {
      usable = false;
    }
  }
  return options.help || (usable && !options.path.empty());
}

void printReport(unsigned level, const std::string& text) { std::cerr << level << ": " << text << std::flush; }

void listFailures(const std::vector<std::string>& paths, const char* one, const char* many, const char* what) {
  if (paths.empty()) return;
  std::cerr << paths.size() << (paths.size() == 1 ? one : many) << what << ":\n";
  for (const std::string& path : paths) std::cerr << "  " << path << "\n";
}

void listRefusals(const std::vector<ClipScan::RefusedClip>& clips) {
  if (clips.empty()) return;
  std::cerr << clips.size() << (clips.size() == 1 ? " clip was" : " clips were") << " refused:\n";
  for (const ClipScan::RefusedClip& clip : clips) std::cerr << "  " << clip.path << ": " << clip.reason << "\n";
}

// A run that lost clips or outputs must not look like one that did them all,
// nor one that left clips out like one that had none to leave.
int finishRun(const MetaDataExtractor& extractor) {
  listFailures(extractor.getFailedClips(), " clip", " clips", " could not be processed");
  listFailures(extractor.getFailedOutputs(), " output", " outputs", " could not be written");
  listRefusals(extractor.getRefusedClips());
  if (!extractor.getFailedClips().empty() || !extractor.getFailedOutputs().empty()) return 3;
  return extractor.getRefusedClips().empty() ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
  MetaDataExtractor extractor;
  extractor.message.connect(&printReport);
  Options options;
  if (!parseArguments(std::vector<std::string>(argv + 1, argv + argc), extractor, options)) {
    std::cerr << kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }
  try {
    if (options.singleMxf) {
      extractor.processSingleMxf(options.path);
      return finishRun(extractor);
    }
    const ErrorValue scanned = extractor.scanClip(options.path);
    if (scanned.isError) {
      std::cerr << "scan failed: " << scanned.message << "\n";
      return 1;
    }
    extractor.processClips();
  } catch (const std::exception& error) {
    std::cerr << "batch run failed: " << error.what() << "\n";
    return 1;
  }
  return finishRun(extractor);
}
