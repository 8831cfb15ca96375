#pragma once

#include <string>

#include "app/look/LookFileStamp.h"

namespace LMR {

// The file a look belongs to: the path a save writes to, else the name a
// clip recorded for its look (no file), and the file as this program last
// read or wrote it. A built-in or demo look has no file a save writes to,
// but the library shows the file it came from (a demo look's row locks it).
struct LookFileRef {
  std::string path;
  std::string clipLookName;
  LookFileStamp stamp;
  std::string builtInPath;
};

}  // namespace LMR
