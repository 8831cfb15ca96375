#pragma once

#include <string>

// The first frame of a look found in a sequence's camera headers, with the
// look rebuilt as the camera's XML look file.
struct LookFileRecord {
  int frameIndex = 0;
  std::string lookName;
  std::string lookXml;
};

// The first frame bearing a KLF2 look name, and whether that frame's look
// block can serve as a look file.
struct LookNameRecord {
  std::string framePath;
  std::string lookName;
  bool hasLookFile = false;
};
