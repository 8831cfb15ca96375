#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/LookHistory.h"

namespace AppTest {

// A look as the walk knows it: its parameters and the picture it makes of a
// fixed grid of colours.
struct WalkLook {
  LMR::LookSnapshot snapshot;
  std::vector<uint16_t> picture;
};

// Same parameters, same user LUT name and table.
bool sameLook(const WalkLook& a, const WalkLook& b);
// What of the first look differs from the second, in words.
std::string lookDifference(const WalkLook& a, const WalkLook& b);
// The largest difference of the two pictures in 16-bit codes.
int pictureDifference(const WalkLook& a, const WalkLook& b);

// What the program should show and hold, kept apart from the program: the
// look the user works on, the look last saved or loaded, the file a save
// writes to, the display mode and every file of the sandbox by its bytes.
struct WalkModel {
  WalkLook look;
  WalkLook saved;
  // The file a save writes to; empty for an untitled look.
  std::string file;
  bool lookShown = true;
  bool userLut = false;
  // Another program rewrote the current file since this one read or wrote it.
  bool fileChangedOutside = false;
  // An untitled look without unsaved changes, not on screen, that a DPX
  // still may have replaced by the default look or left as it was: the next
  // look shown or saved tells which.
  bool defaultOrKept = false;
  // Every look the user had, for the history's steps.
  std::vector<LMR::LookSnapshot> history;
  // Path below the sandbox to a digest of its bytes.
  std::map<std::string, std::string> files;
  int namesGiven = 0;

  bool unsaved() const { return !sameLook(look, saved); }
  // A look that was loaded or saved: nothing unsaved.
  void settle(const WalkLook& current, const std::string& path) {
    look = current;
    saved = current;
    file = path;
    fileChangedOutside = false;
    history.push_back(current.snapshot);
  }
};

}  // namespace AppTest
