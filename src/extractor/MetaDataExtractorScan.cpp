/*
 * Searches a path for frame sequences and stores them by extension for the later processing,
 * counting clips and frames on the way. scanClip empties the lists of the previous scan, runs the
 * search, decides whether a single clip was found and reports the totals. A search that ends in a
 * caught error still reports the totals reached so far.
 */
#include <boost/thread/thread.hpp>
#include <cctype>
#include <locale>

#include "base/ErrorValue.h"
#include "extractor/CygdrivePath.h"
#include "extractor/MetaDataExtractor.h"
#include "fileio/SequenceFileName.h"
#include "fileio/SequenceList.h"

namespace {

// Sequence extensions in the order they are looked for; OpenEXR frames are
// kept apart and not counted.
const char* const kSequenceExtensions[] = {".kov", ".kox", ".kovmd", ".dpx", ".exr"};
constexpr const char* kExrExtension = ".exr";

// An extension that was not searched counts as 0, just like one with an empty list.
size_t sequenceCount(const MetaDataExtractor::SequenceLists& lists, const char* extension) {
  const auto found = lists.find(extension);
  return found == lists.end() ? 0 : found->second.size();
}

}  // namespace

bool MetaDataExtractor::acceptDirectoryEntry(const std::filesystem::directory_entry& entry) {
  std::string path = entry.path().string();
  // Works on a copy of the path, so .AppleDouble matches in whatever case it is written; the
  // message then shows the upper-case form.
  std::use_facet<std::ctype<char>>(std::locale()).toupper(path.data(), path.data() + path.size());
  if (path.find(".APPLEDOUBLE") == std::string::npos) return true;
  reportMessage(1, "Skipping special file/folder: " + path + "\n");
  return false;
}

ErrorValue MetaDataExtractor::scanClip(const std::string& path) {
  scanStarted();
  const std::string normalized = normalizeCygdrivePath(path);
  int clips = 0;
  int frames = 0;
  singleClip = false;
  // Emptied first, so that a repeated scan does not add to the results of the one before.
  quicktimeClips.clear();
  clipFrameCounts.clear();
  mxfClips.clear();
  sequenceLists.clear();
  exrSequenceLists.clear();
  cameraMxfClips.clear();
  ErrorValue result;
  try {
    scanSequences(normalized, clips, frames, result);
    size_t found = quicktimeClips.size() + mxfClips.size() + cameraMxfClips.size();
    // The .kovmd lists are not in this sum, so one .kov sequence together with one .kovmd sequence
    // still gives 1 and counts as a single clip.
    for (const char* extension : {".kov", ".kox", ".dpx"}) found += sequenceCount(sequenceLists, extension);
    found += sequenceCount(exrSequenceLists, kExrExtension);
    singleClip = found == 1;
  } catch (const ErrorValue& error) {
    // Both handlers fall through to scanFinished. A Boost thread interruption is no
    // std::exception, so it passes them and leaves the method.
    result = error;
  } catch (const std::exception& error) {
    result = ErrorValue("%s", error.what());
  }
  scanFinished(static_cast<long>(clips), static_cast<long>(frames));
  return result;
}

// Every sequence list is kept, empty or not, so that the lists show the
// sequence step ran; the last extension's search gives the result.
void MetaDataExtractor::scanSequences(const std::string& path, int& clips, int& frames, ErrorValue& result) {
  reportMessage(1, "Scanning ...\n");
  for (const char* extension : kSequenceExtensions) {
    std::vector<ImageBrowserOutput> found;
    result = getSequenceList(path, found, {extension});
    SequenceLists& lists = std::string(extension) == kExrExtension ? exrSequenceLists : sequenceLists;
    lists.emplace(extension, found);
  }
  for (const auto& entry : sequenceLists) {
    // A requested thread interruption takes effect here, once per extension.
    boost::this_thread::interruption_point();
    for (const ImageBrowserOutput& sequence : entry.second) {
      frames += getSequenceLength(sequence.getNameWithRange("#"));
      ++clips;
    }
  }
}
