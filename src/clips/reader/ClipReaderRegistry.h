#pragma once
// Chooses the reader of a clip by its file name's extension, in any case
// (".MOV", ".Mxf" and ".dpx" alike); the reader confirms the choice by the
// file's first bytes, and a refused file whose first bytes are not the
// format's is named so.
#include <memory>
#include <string>
#include <vector>

#include "clips/reader/ClipReader.h"

namespace Clips {

class ClipReaderRegistry {
 public:
  // The extensions of the readers, lower-case with their dot.
  static const std::vector<std::string>& extensions();
  // Whether a reader takes the name's extension (letter case aside).
  static bool handles(const std::string& path);
  // A reader for the name's extension, not yet open; null for any other.
  static std::unique_ptr<ClipReader> create(const std::string& path);
  // The reader with the clip open. Throws ErrorValue: "Unknown file format:
  // <path>" for another extension, else the reason the clip was refused.
  static std::unique_ptr<ClipReader> open(const std::string& path);
  // What the reader of the name's extension says of its clips; false for
  // names no reader takes.
  static bool holdsStillFrames(const std::string& path);
  static bool carriesFrameHeaders(const std::string& path);
  // The extension after the name's last '.', lower-cased, with its dot.
  static std::string lowerExtension(const std::string& path);
};

}  // namespace Clips
