/*
 * Scans a folder tree for files and reports them as runs of consecutively numbered frames. The
 * walk lists a folder, filters its files by extension and sorts them in natural order; the sorted
 * names are then cut into groups, and each group becomes one output built from its first and last
 * file. Grouping compares neighbours only, so it depends on that sort. Results are appended to the
 * caller's vector, and errors that reach the public entry point are returned as ErrorValue.
 */
#include "fileio/SequenceList.h"

#include <algorithm>
#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <set>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "fileio/ImageBrowserOutput.h"
#include "fileio/SequenceFileName.h"

namespace fs = boost::filesystem;

namespace {

// Frame numbers are read as ints; a longer trailing digit run (a date or a
// time stamp) is part of the name, not a frame number.
constexpr size_t kMaxNumberDigits = 9;

struct FrameFileParts {
  std::string parent;
  std::string prefix;
  std::string number;
  std::string extension;
};

// Splits /a/shot_0012.dpx into "/a", "shot_", "0012" and ".dpx". Only digits at the end of the
// stem form the number, and its leading zeros are kept because the width matters for grouping.
FrameFileParts splitFrameFile(const std::string& file) {
  const fs::path path(file);
  FrameFileParts parts;
  parts.parent = path.parent_path().string();
  parts.extension = path.extension().string();
  const std::string stem = path.stem().string();
  size_t start = stem.size();
  while (start > 0 && stem[start - 1] >= '0' && stem[start - 1] <= '9') --start;
  // Too long a run goes to the prefix as a whole, which leaves the number empty:
  // clip_1234567890.dpx has the prefix "clip_1234567890".
  if (stem.size() - start > kMaxNumberDigits) start = stem.size();
  parts.prefix = stem.substr(0, start);
  parts.number = stem.substr(start);
  return parts;
}

int numberValue(const std::string& number) {
  int value = 0;
  // Cannot overflow, since splitFrameFile passes at most nine digits. An empty number gives 0.
  for (char c : number) value = value * 10 + (c - '0');
  return value;
}

// The next token (a digit run or a run of other characters) from position.
std::string_view nextToken(std::string_view text, size_t& position) {
  const size_t start = position;
  // The position must lie inside the text; the loop in naturalFileNameLess ensures this for both
  // names.
  const bool digits = isFrameDigit(text[position]);
  while (position < text.size() && isFrameDigit(text[position]) == digits) ++position;
  return text.substr(start, position - start);
}

// <0, 0, >0 for digit runs: by value of any length, then by text.
int compareDigitRuns(std::string_view a, std::string_view b) {
  // For a run of zeros the search finds nothing, and the minimum turns that into an empty view,
  // which stands for the value 0.
  const std::string_view va = a.substr(std::min(a.find_first_not_of('0'), a.size()));
  const std::string_view vb = b.substr(std::min(b.find_first_not_of('0'), b.size()));
  // Without leading zeros the longer run is the larger number, and for equal lengths text order is
  // numeric order. No conversion is needed, so the length of a run is not limited.
  if (va.size() != vb.size()) return va.size() < vb.size() ? -1 : 1;
  const int byValue = va.compare(vb);
  // Equal values such as 007 and 7 must still differ: the set in collectFolderFiles would
  // otherwise take two such files for one and drop the second.
  return byValue != 0 ? byValue : a.compare(b);
}

ImageBrowserOutput invalidOutput() { return ImageBrowserOutput(); }

ImageBrowserOutput makeOutput(const FrameFileParts& parts, int first, int last) {
  ImageBrowserOutput output;
  output.setSequenceName(SequenceName(parts.parent, parts.prefix, static_cast<int>(parts.number.size()),
                                      parts.extension));
  output.setFirstFrame(first);
  output.setLastFrame(last);
  output.setMarker(1);
  // An invalid output is logged but still returned; collectFolderFiles leaves it out of the
  // results.
  if (!output.isValid()) logError("non valid output");
  return output;
}

std::string normaliseExtension(std::string extension) {
  boost::algorithm::to_lower(extension);
  boost::algorithm::trim(extension);
  // The dot is added to match what path::extension returns, so " DPX" becomes ".dpx".
  if (extension.empty() || extension[0] != '.') extension.insert(0, ".");
  return extension;
}

// One entry of a folder with its kind, the kind a link points to for links.
// The kind comes from the folder listing itself where the file system gives
// it, so that a folder of many frames costs no status call per file.
struct FolderEntry {
  std::string path;
  bool directory = false;
  bool regular = false;
  bool link = false;
};

std::string joinPath(const std::string& folder, const char* name) {
  return !folder.empty() && folder.back() == '/' ? folder + name : folder + '/' + name;
}

void followLink(FolderEntry& entry) {
  struct stat target {};
  // For a link without a reachable target both flags stay false, so the entry is neither entered
  // as a folder nor able to start the collection of files.
  if (stat(entry.path.c_str(), &target) != 0) return;
  entry.directory = S_ISDIR(target.st_mode);
  entry.regular = S_ISREG(target.st_mode);
}

FolderEntry folderEntry(const std::string& folder, const dirent& listed) {
  FolderEntry entry;
  entry.path = joinPath(folder, listed.d_name);
  switch (listed.d_type) {
    case DT_DIR:
      entry.directory = true;
      break;
    case DT_REG:
      entry.regular = true;
      break;
    case DT_LNK:
      entry.link = true;
      followLink(entry);
      break;
    // Some file systems do not report a kind. Two calls are then needed: lstat tells whether the
    // entry itself is a link, and followLink finds the kind of its target.
    case DT_UNKNOWN: {
      struct stat own {};
      entry.link = lstat(entry.path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
      followLink(entry);
      break;
    }
    default:
      break;
  }
  return entry;
}

// The folder's entries in listing order; throws ErrorValue when it cannot be read.
std::vector<FolderEntry> listFolder(const std::string& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
  if (!listing) throw ErrorValue("cannot read folder '%s': %s", folder.c_str(), std::strerror(errno));
  std::vector<FolderEntry> entries;
  while (const dirent* listed = readdir(listing.get())) {
    if (std::strcmp(listed->d_name, ".") == 0 || std::strcmp(listed->d_name, "..") == 0) continue;
    // The next readdir may overwrite the listed entry, so its name is copied into the FolderEntry
    // at once.
    entries.push_back(folderEntry(folder, *listed));
  }
  return entries;
}

bool isDotName(const std::string& path) {
  // Without a slash the search gives npos, and npos + 1 wraps to 0, so the test then looks at the
  // first character.
  const size_t slash = path.find_last_of('/');
  return path.size() > slash + 1 && path[slash + 1] == '.';
}

void collectFolderFiles(const std::vector<FolderEntry>& entries, const std::vector<std::string>& extensions,
                        std::vector<ImageBrowserOutput>& out) {
  // Natural order puts shot_9 before shot_10 and so makes consecutive frames neighbours, as
  // groupSequenceFiles requires.
  std::set<std::string, bool (*)(const std::string&, const std::string&)> names(naturalFileNameLess);
  for (const FolderEntry& entry : entries) {
    if (entry.directory) continue;
    const std::string extension = fs::path(entry.path).extension().string();
    if (extensions.empty() || std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
      names.insert(entry.path);
  }
  const std::vector<std::vector<std::string>> groups = groupSequenceFiles({names.begin(), names.end()});
  for (size_t i = 0; i < groups.size(); ++i) {
    logMessage("Retrieved sequence %zu/%zu\n[%s --> %s]\n(%zu images)", i + 1, groups.size(), groups[i].front().c_str(),
               groups[i].back().c_str(), groups[i].size());
    ImageBrowserOutput output = getImageBrowserOutput(groups[i], static_cast<int>(i));
    if (output.isValid()) out.push_back(output);
  }
}

void walkFolder(const std::string& folder, const std::vector<std::string>& extensions,
                std::vector<ImageBrowserOutput>& out) {
  // The listing is read completely and closed before any descent, so a deep tree does not hold one
  // open folder per level. It also stands outside the try below: a failure here ends this folder's
  // walk and goes to the caller.
  const std::vector<FolderEntry> entries = listFolder(folder);
  bool collected = false;
  for (const FolderEntry& entry : entries) {
    if (entry.directory) {
      // A linked folder is not followed, so that a link loop cannot make the walk endless.
      if (!isDotName(entry.path) && !entry.link) {
        try {
          walkFolder(entry.path, extensions, out);
        } catch (const ErrorValue&) {
          // An unreadable subfolder does not stop the scan of the others.
        } catch (const std::exception&) {
        }
      }
    } else if (!collected && entry.regular) {
      // One call handles all files of the folder, so the flag keeps later files from adding the
      // same sequences again. The call comes at the first regular file, which means subfolders
      // listed before it have their sequences placed ahead in the output.
      collected = true;
      collectFolderFiles(entries, extensions, out);
    }
  }
}

}  // namespace

bool naturalFileNameLess(const std::string& a, const std::string& b) {
  size_t pa = 0, pb = 0;
  while (pa < a.size() && pb < b.size()) {
    const std::string_view ta = nextToken(a, pa);
    const std::string_view tb = nextToken(b, pb);
    // Two digit runs compare by value, other pairs by text. For shot_9.dpx and shot_10.dpx the
    // tokens "shot_" are equal, then 9 < 10 decides.
    const int order = isFrameDigit(ta[0]) && isFrameDigit(tb[0]) ? compareDigitRuns(ta, tb) : ta.compare(tb);
    if (order != 0) return order < 0;
  }
  // At least one name is used up here, so a name that is the beginning of the other sorts first,
  // and equal names give false.
  return a.size() - pa < b.size() - pb;
}

std::vector<std::vector<std::string>> groupSequenceFiles(const std::vector<std::string>& sortedNames) {
  std::vector<std::vector<std::string>> groups;
  FrameFileParts previous;
  for (const std::string& name : sortedNames) {
    const FrameFileParts parts = splitFrameFile(name);
    // A file joins only when its number is one higher at the same width. Frames 0001, 0002, 0004
    // give two groups, and 9 followed by 10 also splits. Files without a number have a difference
    // of 0 and stay alone.
    const bool joins = !groups.empty() && parts.parent == previous.parent && parts.prefix == previous.prefix &&
                       parts.extension == previous.extension && parts.number.size() == previous.number.size() &&
                       numberValue(parts.number) - numberValue(previous.number) == 1;
    if (!joins) groups.emplace_back();
    groups.back().push_back(name);
    previous = parts;
  }
  return groups;
}

ImageBrowserOutput getImageBrowserOutput(const std::vector<std::string>& files, int) {
  if (files.empty()) return invalidOutput();
  const FrameFileParts first = splitFrameFile(files.front());
  // A file without a number gets frame 0 as both first and last.
  if (files.size() == 1) return makeOutput(first, numberValue(first.number), numberValue(first.number));
  const FrameFileParts last = splitFrameFile(files.back());
  // Only the two ends of the list are compared. Files between them are not examined, so the caller
  // must pass one unbroken run, as groupSequenceFiles makes it.
  if (first.parent != last.parent) {
    logError("getImageBrowserOutput(): inconsistent input vector: first parent path '%s' != last parent path '%s'",
             first.parent.c_str(), last.parent.c_str());
    return invalidOutput();
  }
  if (first.prefix != last.prefix) {
    logError("getImageBrowserOutput(): inconsistent input vector: stem '%s' != '%s'", first.prefix.c_str(),
             last.prefix.c_str());
    return invalidOutput();
  }
  if (first.extension != last.extension) {
    logError("getImageBrowserOutput(): inconsistent input vector: extension '%s' != '%s'", first.extension.c_str(),
             last.extension.c_str());
    return invalidOutput();
  }
  if (first.number.size() != last.number.size()) {
    logError("getImageBrowserOutput(): different sizes for first number '%s' and last number '%s'",
             first.number.c_str(), last.number.c_str());
    return invalidOutput();
  }
  const int firstFrame = numberValue(first.number);
  const int lastFrame = numberValue(last.number);
  if (lastFrame < firstFrame) {
    logError("getImageBrowserOutput(): last frame %d before first frame %d", lastFrame, firstFrame);
    return invalidOutput();
  }
  return makeOutput(first, firstFrame, lastFrame);
}

ErrorValue getSequenceList(const std::string& folder, std::vector<ImageBrowserOutput>& out,
                           std::vector<std::string> extensions) {
  if (folder.empty()) return ErrorValue();
  // The list was passed by value, so this leaves the caller's strings unchanged.
  for (std::string& extension : extensions) extension = normaliseExtension(extension);
  ErrorValue result;
  try {
    // The status call follows links, so a linked folder is accepted as the starting point although
    // the walk skips linked subfolders.
    if (!fs::is_directory(fs::status(folder))) {
      result = ErrorValue("Not a directory or not found");
    } else {
      walkFolder(folder, extensions, out);
    }
  } catch (const fs::filesystem_error& error) {
    result = ErrorValue("boost:fs: %s", error.what());
  } catch (const ErrorValue& error) {
    result = error;
  } catch (const std::exception& error) {
    result = ErrorValue("%s", error.what());
  }
  // Sequences found before the failure remain in the output.
  if (result.isError) result.append("getSequenceList(%s) failed", folder.c_str());
  return result;
}

ErrorValue getSequenceListForExtension(const std::string& folder, std::vector<ImageBrowserOutput>& out,
                                       const std::string& extension) {
  std::vector<std::string> extensions;
  // An empty extension must not enter the list: it would be normalised to "." and match only names
  // ending in a dot, whereas an empty list accepts every extension.
  if (!extension.empty()) extensions.push_back(extension);
  return getSequenceList(folder, out, extensions);
}
