/*
 * Turns a folder on disk into the sorted rows of the browser. list drives it: readFolder reads the
 * entries and lets admits judge each file's extension, groupSequences folds numbered frames into
 * one display name per sequence, and each resulting name then gets its type, broken flag and icon.
 * MXF clips are the exception to judging by name, as they are opened to learn their essence type.
 * The filter fields are the only state, and listing does not change them, so a copy of the object
 * can serve one whole listing. Entries that cannot be read are logged and left out.
 */
#include "guicomponents/FileSystemListing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "base/LogicalCompare.h"
#include "base/PathFunctions.h"
#include "clips/containers/MxfContainer.h"
#include "fileio/SequenceFileName.h"
#include "fileio/SequenceMap.h"
#include "guicomponents/DirectoryStream.h"
#include "guicomponents/ParseSequenceName.h"

namespace GuiComponents {
namespace {

bool isRawFrameName(std::string_view name) { return endsWithNoCase(name, ".kov") || endsWithNoCase(name, ".kovmd"); }

// A closing guard so that a listing left early still releases its stream.
struct StreamCloser {
  DirectoryStream* stream;
  ~StreamCloser() { closeDirectory(stream); }
};

// The names to list, single files and sequence display names mixed, and which of these display
// names stand for a sequence with missing frames.
struct Grouped {
  std::vector<std::string> names;
  std::set<std::string> gapped;
};

// Names that are no candidates pass through unchanged. Candidates go into the sequence map and
// come back as display names, so many frames become one entry. The result holds the single files
// first and the sequences after them, which is why list sorts only afterwards.
Grouped groupSequences(const std::vector<std::string>& files, bool (*isCandidate)(std::string_view, bool),
                       bool imageSequences) {
  Grouped grouped;
  SequenceMap map;
  for (const std::string& name : files) {
    if (name.empty()) continue;
    if (isCandidate(name, imageSequences))
      addFileToSequenceMap(map, std::string(), name);
    else
      grouped.names.push_back(name);
  }
  std::vector<SequenceDisplayEntry> entries;
  collectSequences(map, entries, 1);
  for (const SequenceDisplayEntry& entry : entries) {
    grouped.names.push_back(entry.displayName);
    if (entry.gapped) grouped.gapped.insert(entry.displayName);
  }
  return grouped;
}

// Raw frames, their .kovmd files and .kox frames are grouped whatever the setting; the flag
// decides for DPX and OpenEXR alone. PNG, MXF and QuickTime files are no candidates and stay one
// row each.
bool sequenceCandidate(std::string_view name, bool imageSequences) {
  if (isRawFrameName(name) || endsWithNoCase(name, ".kox")) return true;
  return imageSequences && (endsWithNoCase(name, ".dpx") || endsWithNoCase(name, ".exr"));
}

// More than one image, judged from the sequence name; a name the sequence
// functions reject counts as one image.
bool denotesSeveralImages(const std::string& displayName) {
  try {
    return getSequenceLength(parseSequenceName(displayName)) > 1;
  } catch (...) {
    return false;
  }
}

// The picture essence type of an MXF clip; a clip that cannot be opened is
// reported and marked broken, and the folder's listing goes on.
int mxfEssenceOf(const std::string& path) {
  try {
    return KovaFileIO::MxfContainer(path, nullptr).getEssenceType();
  } catch (const ErrorValue& error) {
    logWarning("[FileSystemScanner] %s", error.message.c_str());
  } catch (const std::exception& error) {
    logWarning("[FileSystemScanner] %s: %s", path.c_str(), error.what());
  }
  // Must equal kBrokenClip, which is private to FileSystemListing and so cannot be named here;
  // admits and list compare against that constant.
  return -1;
}

constexpr int kProResEssence = 4;

// The broken state is tested before the type's own icon, so a sequence with gaps shows the broken
// icon even when it has many frames. An essence type matters for MXF items only; one other than
// kProResEssence gets the KovarawClip icon.
ItemIcon iconOf(const ListedFile& file, bool gapped, int mxfEssence) {
  switch (file.type) {
    case kRawFrameItem:
    case kDpxItem:
    case kPngItem:
    case kExrItem:
    case kCompressedRawItem:
      if (gapped) return {"TreeIconClipBroken", 0, 0};
      if (file.type == kRawFrameItem) return {"KovarawClip", -12, 0};
      if (denotesSeveralImages(file.name)) return {"TreeIconMultipleFrames", 0, 1};
      return {"TreeIconSingleFrame", 0, 1};
    case kLookFileItem:
      return {"TreeIconSingleFrame", 0, 1};
    case kQuickTimeItem:
      return {"ProResClip", -12, 0};
    case kMxfItem:
      if (file.broken) return {"TreeIconClipBroken", 0, 0};
      return {mxfEssence == kProResEssence ? "ProResClip" : "KovarawClip", -12, 0};
    default:
      if (endsWithNoCase(file.name, ".xml")) return {"TreeIconGenericXmlFile", 0, 1};
      return {};
  }
}

}  // namespace

bool FileSystemListing::naturalLess(const std::string& a, const std::string& b) { return logicalCompare(a, b) < 0; }

// Works on sequence display names too, because these keep the ending of their frames:
// A_[0001-0100].dpx gives kDpxItem. A .kovmd file counts as a raw frame. An ending outside the
// table gives kOtherFileItem, as for a file admitted through the extensions list.
int FileSystemListing::fileItemType(std::string_view name) {
  if (isRawFrameName(name)) return kRawFrameItem;
  static const std::pair<std::string_view, int> kTypes[] = {
      {".dpx", kDpxItem},      {".exr", kExrItem}, {".mov", kQuickTimeItem},    {".mxf", kMxfItem},
      {".kvl", kLookFileItem}, {".png", kPngItem}, {".kox", kCompressedRawItem}};
  for (const auto& [ending, type] : kTypes)
    if (endsWithNoCase(name, ending)) return type;
  return kOtherFileItem;
}

// The extension comes with its dot. The essence type counts for .mxf only and must be the value
// mxfEssenceOf gave, or kNotOpened for a clip left closed, which then passes only if the
// extensions list names .mxf.
bool FileSystemListing::admits(std::string_view extension, int mxfEssence) const {
  // Both tests together mean equality without regard to case: ".KOV" matches ".kov", while ".xkov"
  // ends differently from the dot on and fails. The length test keeps a known entry such as "mxf",
  // without its dot, from matching ".mxf".
  const auto is = [&](std::string_view ending) {
    return endsWithNoCase(extension, ending) && extension.size() == ending.size();
  };
  if ((showKov && is(".kov")) || (showKovmdDpx && (is(".kovmd") || is(".dpx"))) || (showExr && is(".exr")) ||
      (showPng && is(".png")) || (showKox && is(".kox")))
    return true;
  // A clip that cannot be opened is shown as broken rather than hidden.
  if (is(".mxf") && ((showMxfType1 && mxfEssence == 1) || (showMxfProRes && mxfEssence == kProResEssence) ||
                     (opensClips() && mxfEssence == kBrokenClip)))
    return true;
  // Names from file systems that ignore case come in any case.
  return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& known) { return is(known); });
}

// Reads the folder once, in the order the file system gives, without sorting or grouping. Folders
// pass unfiltered; files need an extension that admits accepts.
FileSystemListing::Names FileSystemListing::readFolder(const std::string& folder) const {
  Names names;
  DirectoryStream* stream = openDirectory(folder.c_str());
  if (stream == nullptr) {
    logWarning("[FileSystemScanner] cannot list %s: %s", folder.c_str(), std::strerror(errno));
    return names;
  }
  const StreamCloser closer{stream};
  while (const DirectoryEntry* entry = readDirectory(stream)) {
    const std::string name = entry->name;
    // Drops "." and "..", which would lead a recursive scan in circles, along with hidden entries.
    if (name.empty() || name[0] == '.') continue;
    const std::string path = folder + "/" + name;
    struct stat status {};
    // Gone since the folder was read, or a link to nothing.
    if (stat(path.c_str(), &status) != 0) {
      logMessage("[FileSystemScanner] %s left out: %s", path.c_str(), std::strerror(errno));
      continue;
    }
    if (S_ISDIR(status.st_mode)) {
      struct stat linkStatus {};
      // The stat above follows links, so a link to a folder also reports as a folder. Only lstat
      // sees the link itself, and the flag keeps recursive scans from entering it.
      const bool link = lstat(path.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
      names.folders.push_back({name, link});
      continue;
    }
    // The last dot counts: "A.v2.mxf" has the extension ".mxf". A name without a dot is left out
    // whatever the filters say.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string_view extension = std::string_view(name).substr(dot);
    // Clips are opened only while a filter asks for their essence type.
    const bool clip = opensClips() && endsWithNoCase(extension, ".mxf") && extension.size() == 4;
    const int essence = clip ? mxfEssenceOf(path) : kNotOpened;
    if (!admits(extension, essence)) continue;
    names.files.push_back(name);
    // Kept so that list need not open the clip a second time for its icon.
    if (clip) names.mxfEssence[name] = essence;
  }
  return names;
}

// The order of steps matters: grouping needs the admitted names, sorting needs the grouped ones,
// and the icon is chosen last because it depends on the type, the broken flag and the essence
// type.
FolderContents FileSystemListing::list(const std::string& folder) const {
  Names names = readFolder(folder);
  Grouped grouped = groupSequences(names.files, sequenceCandidate, showImageSequences);
  FolderContents contents;
  contents.folders = std::move(names.folders);
  std::stable_sort(contents.folders.begin(), contents.folders.end(),
                   [](const ListedFolder& a, const ListedFolder& b) { return naturalLess(a.name, b.name); });
  std::stable_sort(grouped.names.begin(), grouped.names.end(), naturalLess);
  contents.files.reserve(grouped.names.size());
  for (std::string& name : grouped.names) {
    ListedFile file;
    file.type = fileItemType(name);
    file.name = std::move(name);
    // The name has been moved into the file by now, so the lookup must go by file.name. A gapped
    // sequence counts as broken, like an MXF clip that fails to open.
    file.broken = grouped.gapped.count(file.name) != 0 && file.type != kOtherFileItem;
    const auto opened = names.mxfEssence.find(file.name);
    // With both MXF filters off and ".mxf" in the extensions list, readFolder opened nothing, so
    // the lookup finds no entry and the clip is opened below.
    int essence = opened == names.mxfEssence.end() ? kNotOpened : opened->second;
    // An MXF clip listed by its extension is opened for its icon alone.
    if (file.type == kMxfItem && essence == kNotOpened) essence = mxfEssenceOf(folder + "/" + file.name);
    if (file.type == kMxfItem && essence == kBrokenClip) file.broken = true;
    file.icon = iconOf(file, file.broken, essence);
    contents.files.push_back(std::move(file));
  }
  return contents;
}

// For "/clips/A_0001.kov" the folder is "/clips/" and the name "A_0001.kov"; "/clips" is read and
// the result is "/clips/" plus the display name. A path without a separator is looked up in the
// current folder and returned without a folder. When nothing is found hasGaps keeps the caller's
// value.
std::string FileSystemListing::findSequenceOfFile(const std::string& path, bool& hasGaps) {
  std::string normalised = path;
  std::replace(normalised.begin(), normalised.end(), '\\', '/');
  const size_t slash = normalised.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : normalised.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? normalised : normalised.substr(slash + 1);
  FileSystemListing everything;
  // Both MXF filters stay off, so the search opens no clips.
  everything.showKov = everything.showKovmdDpx = everything.showPng = everything.showExr = everything.showKox = true;
  const Names names = everything.readFolder(folder.empty() ? std::string(".") : folder.substr(0, folder.size() - 1));
  SequenceMap map;
  // Only files numbered like the wanted one, or the file itself, enter the map, so that other
  // sequences of the folder do not turn up as the first entry below.
  for (const std::string& listed : names.files)
    if (isNumberedFileName(listed, name) || listed == name) addFileToSequenceMap(map, std::string(), listed);
  std::vector<SequenceDisplayEntry> entries;
  collectSequences(map, entries, 1);
  if (entries.empty()) return std::string();
  hasGaps = entries.front().gapped;
  return folder + entries.front().displayName;
}

}  // namespace GuiComponents
