#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/look/LookHistory.h"

namespace AppTest {

// A look as the walk knows it: its parameters and the picture it makes of a
// fixed grid of colours.
struct WalkLook {
  LMR::LookSnapshot snapshot;
  std::vector<uint16_t> picture;
  // The target colour space of the look and the exposure index the picture
  // was made at: neither is an edit of the look.
  std::string target;
  double exposureIndex = 800.0;
  // The look's note, no edit either: it goes with the look it belongs to.
  std::string note;
};

// Same parameters, same user LUT name and table, and with a user LUT the
// same look file description of it.
bool sameSnapshot(const LMR::LookSnapshot& a, const LMR::LookSnapshot& b);
bool sameLook(const WalkLook& a, const WalkLook& b);
// What of the first look differs from the second, in words.
std::string lookDifference(const WalkLook& a, const WalkLook& b);
// The largest difference of the two pictures in 16-bit codes.
int pictureDifference(const WalkLook& a, const WalkLook& b);

// What the program should show and hold, kept apart from the program: the
// look the user works on, the look last saved or loaded, the file a save
// writes to, the display mode and every file of the sandbox by its bytes.
struct WalkModel {
  // A look the user started, opened or took from a clip: the file it
  // belongs to (none for a new look or a clip's look until it is saved)
  // and the look it began as.
  // A clip's own look is named by the clip and a demo look by its library
  // row: neither is ever one look with another.
  enum class Origin { kLook, kClipLook, kDemoLook };
  struct Document {
    std::string file;
    WalkLook start;
    Origin origin = Origin::kLook;
  };
  // A look the user had, and the look (document) it was a state of.
  struct Entry {
    LMR::LookSnapshot snapshot;
    size_t document = 0;
  };

  WalkLook look;
  WalkLook saved;
  // The file a save writes to; empty for an untitled look.
  std::string file;
  bool lookShown = true;
  bool userLut = false;
  // Files another program rewrote since this one read or wrote them.
  std::set<std::string> changedOutside;
  // An untitled look without unsaved changes, not on screen, that a DPX
  // still may have replaced by the default look or left as it was: the next
  // look shown or saved tells which.
  bool defaultOrKept = false;
  std::vector<Document> documents;
  size_t document = 0;
  // Every look the user had, for the history's steps, and which of them is
  // on screen: steps move from there, so among looks alike the nearest one
  // is the one a step brings.
  std::vector<Entry> history;
  size_t entry = 0;
  // What each look file held when the program last read or wrote it.
  std::map<std::string, WalkLook> fileLooks;
  // Path below the sandbox to a digest of its bytes.
  std::map<std::string, std::string> files;
  int namesGiven = 0;
  // The look library's folder went away (a network share dropping out).
  bool libraryGone = false;
  // The look library's folder below the sandbox, as the preferences name it.
  std::string library = "looks";
  // The target colour space the preferences give a new look.
  std::string target = "Rec. 709";
  // 0 the normal layout, 1 the viewer with its toolbars, 2 the viewer alone.
  int fullScreen = 0;
  // NACRE pressed: the picture without the look, the look editor off.
  bool nacre = false;
  // A demo look of the library is loaded: look editing locked.
  bool demoLocked = false;
  // The footage on show is a DPX still of unknown origin.
  bool unknownDpx = false;
  // Footage was opened: Ctrl+I toggles between it and the reference chart
  // (which the program starts with, as its first picture).
  bool footage = false;
  bool pictra = false;
  // The footage on show has a timeline (more than one frame), and plays.
  bool timeline = false;
  bool playing = false;
  // The footage on show: the one clip the clip browser may select.
  std::string clip;
  // The exposure index the footage last opened told (800 until a clip
  // tells another; the walk's stills tell none): the chart, shown at 800,
  // gives way to it.
  double footageExposureIndex = 800.0;

  bool unsaved() const { return !sameLook(look, saved); }
  bool fileChangedOutside() const { return changedOutside.count(file) > 0; }
  // A look that was loaded or started: nothing unsaved, a document of its
  // own.
  void settle(const WalkLook& current, const std::string& path, Origin origin = Origin::kLook);
  bool continuesUntitled(const WalkLook& current, const std::string& path, Origin origin) const;
  // A demo look not yet saved under a file of the user's is locked.
  bool lockedDocument(size_t index) const {
    return documents.at(index).origin == Origin::kDemoLook && documents.at(index).file.empty();
  }
  // The look as it is now is a step of the history.
  void remember() {
    history.push_back({look.snapshot, document});
    entry = history.size() - 1;
  }
  // The look was written to path, which it belongs to from now on; a look
  // with a file of its own written elsewhere leaves its earlier steps with
  // that file.
  void savedTo(const std::string& path);
  // What a look of the document, now on screen, is compared with.
  const WalkLook& savedLookOf(size_t index) const;
};

}  // namespace AppTest
