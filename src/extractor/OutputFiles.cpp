/*
 * Writes a run's text files through SafeFileWriter; writeTextOutput builds on writeTextFile and
 * adds the message.
 */
#include "extractor/OutputFiles.h"

#include "base/ErrorValue.h"
#include "base/SafeFileWriter.h"
#include "metadata/MetaDataInterface.h"

bool OutputFiles::writeTextFile(const std::string& path, const std::string& bytes) {
  if (!SafeFileWriter::writeFile(path, bytes, SafeFileWriter::Links::Replace).isError) return true;
  // Already recorded here, so a caller that records the path again would list it twice in the
  // summary.
  recordFailedOutput(path);
  return false;
}

bool OutputFiles::writeTextOutput(const std::string& path, const std::string& text, const char* kind) {
  if (!writeTextFile(path, text)) {
    reporter.reportMessage(4, std::string("Error while writing (") + kind + "): " + path + "\n");
    return false;
  }
  reporter.reportMessage(2, std::string("Finished (") + kind + "): " + path + "\n");
  return true;
}
