#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace GuiComponents {

// The type numbers of browser items, which the application reads.
enum FileItemType {
  kUnknownItem = 0,
  kRawFrameItem = 1,
  kDpxItem = 2,
  kPngItem = 3,
  kQuickTimeItem = 4,
  kMxfItem = 5,
  kLookFileItem = 6,
  kOtherFileItem = 7,
  kFolderItem = 8,
  kExrItem = 9,
  kCompressedRawItem = 10,
};

// A named image of the resource table drawn at an offset; no name, no icon.
struct ItemIcon {
  std::string name;
  int x = 0;
  int y = 0;
};

struct ListedFolder {
  std::string name;
  // A recursive scan does not descend into symbolic links (they may form a cycle).
  bool symbolicLink = false;
};

// One file, or one sequence shown under its display name such as A_[0001-0100].kov.
struct ListedFile {
  std::string name;
  int type = kOtherFileItem;
  ItemIcon icon;
  bool broken = false;
};

struct FolderContents {
  std::vector<ListedFolder> folders;
  std::vector<ListedFile> files;
};

// What the browser shows of one folder: the entries its filters admit,
// numbered frames grouped into sequences, both lists in natural order.
class FileSystemListing {
 public:
  void setShowKov(bool show) { showKov = show; }
  bool getShowKov() const { return showKov; }
  // Raw metadata sidecars (".kovmd") and DPX frames.
  void setShowDpx(bool show) { showKovmdDpx = show; }
  bool getShowDpx() const { return showKovmdDpx; }
  void setShowPng(bool show) { showPng = show; }
  bool getShowPng() const { return showPng; }
  void setShowMxfType1(bool show) { showMxfType1 = show; }
  bool getShowMxfType1() const { return showMxfType1; }
  void setShowMxfProRes(bool show) { showMxfProRes = show; }
  bool getShowMxfProRes() const { return showMxfProRes; }
  void setShowExr(bool show) { showExr = show; }
  bool getShowExr() const { return showExr; }
  void setShowKox(bool show) { showKox = show; }
  bool getShowKox() const { return showKox; }
  // false: only raw frames are grouped, DPX and OpenEXR frames are listed one by one.
  void setShowImageSequences(bool show) { showImageSequences = show; }
  bool getShowImageSequences() const { return showImageSequences; }
  // Further extensions (with their dot), compared exactly, letter case included.
  void setExtensions(const std::vector<std::string>& list) { extensions = list; }
  void setExtension(const std::string& extension) { extensions = {extension}; }
  std::vector<std::string> getExtensions() const { return extensions; }
  std::string getExtension() const { return extensions.empty() ? std::string() : extensions.front(); }

  // An empty result for a folder that cannot be listed.
  FolderContents list(const std::string& folder) const;

  // The type of a file from its name, letter case ignored.
  static int fileItemType(std::string_view name);
  // folder + display name of the sequence a frame file belongs to (every
  // filter on), with its gap flag; "" when the file is not listed.
  static std::string findSequenceOfFile(const std::string& path, bool& hasGaps);
  static bool naturalLess(const std::string& a, const std::string& b);

 private:
  struct Names {
    std::vector<ListedFolder> folders;
    std::vector<std::string> files;
    // The picture essence type of each admitted MXF clip that was opened;
    // kBrokenClip for one that could not be opened.
    std::map<std::string, int> mxfEssence;
  };
  static constexpr int kBrokenClip = -1;
  static constexpr int kNotOpened = 0;

  Names readFolder(const std::string& folder) const;
  bool admits(std::string_view extension, int mxfEssence) const;
  bool opensClips() const { return showMxfType1 || showMxfProRes; }

  bool showKov = false;
  bool showKovmdDpx = false;
  bool showPng = false;
  bool showMxfType1 = false;
  bool showMxfProRes = false;
  bool showExr = false;
  bool showKox = false;
  std::vector<std::string> extensions;
  bool showImageSequences = true;
};

}  // namespace GuiComponents
