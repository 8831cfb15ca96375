#pragma once
// The clip readers, one row each: the reader and the extensions it is
// chosen by, in any case (".MOV", ".Mxf" and ".dpx" alike), with the parts
// of the program that take each; the format's name and what it says of
// every clip of it are the reader's own. The
// reader confirms the choice by the file's first bytes, and a refused file
// whose first bytes are not the format's is named so.
#include <memory>
#include <string>
#include <vector>

#include "clips/reader/ClipInfo.h"
#include "clips/reader/ClipReader.h"

namespace Clips {

class ClipReaderRegistry {
 public:
  // Who takes a file by an extension: the player opens it (and the browser
  // lists it, the previews show it), the batch scan reads it as a clip.
  enum Use : unsigned { kPlayer = 1u, kBatch = 2u };

  // The extensions the player takes, lower-case with their dot.
  static const std::vector<std::string>& extensions();
  // Whether a reader takes the name's extension (letter case aside) for use.
  static bool handles(const std::string& path, Use use = kPlayer);
  // The format whose reader takes the name's extension for use ("QuickTime",
  // "MXF", "DPX"); null for any other.
  static const char* formatOf(const std::string& path, Use use);
  // A reader for the name's extension, not yet open; null for any other.
  static std::unique_ptr<ClipReader> create(const std::string& path);
  // The reader with the clip open. Throws ErrorValue: "Unknown file format:
  // <path>" for another extension, else the reason the clip was refused.
  static std::unique_ptr<ClipReader> open(const std::string& path);
  // What the format of a reader (by its name) says of its clips; nothing
  // for a name no row has.
  static ClipTraits traitsOf(const std::string& format);
  // What the reader of the name's extension says of its clips; false for
  // names no reader takes.
  static bool holdsStillFrames(const std::string& path);
  static bool carriesFrameHeaders(const std::string& path);
  // The extension after the name's last '.', lower-cased, with its dot.
  static std::string lowerExtension(const std::string& path);
};

}  // namespace Clips
