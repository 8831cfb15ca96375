#pragma once
// A clip opened once and read through one interface, in the manner of an
// image-library input plug-in: the registry picks the reader, open reads
// what the clip says of itself, then frames and their metadata are read by
// index. A reader belongs to one thread at a time. Every failure throws
// ErrorValue with the reason.
#include <string>

#include "clips/reader/ClipImage.h"
#include "clips/reader/ClipInfo.h"

namespace Clips {

// The code of the error a reader throws for a frame of a sequence whose file
// has gone: the clip is what it was, one of its frames is not there.
inline constexpr int kFrameMissing = 20;

class ClipReader {
 public:
  virtual ~ClipReader() = default;
  ClipReader(const ClipReader&) = delete;
  ClipReader& operator=(const ClipReader&) = delete;

  // The format's name ("QuickTime", "MXF", "DPX").
  virtual const char* formatName() const = 0;
  // Whether the first bytes of a file are this format's.
  virtual bool validSignature(const unsigned char* bytes, size_t size) const = 0;
  // What the format says of every clip of it.
  virtual ClipTraits traits() const = 0;
  bool stillFrames() const { return traits().stillFrames; }
  bool frameHeaders() const { return traits().frameHeaders; }
  // The file whose first bytes show the format of the clip at path.
  virtual std::string signatureFile(const std::string& path) const { return path; }
  virtual void open(const std::string& path) = 0;
  const std::string& path() const { return mPath; }
  const ClipInfo& info() const { return mInfo; }
  // Frame index (from 0) into image.
  virtual void readFrame(int index, ClipImage& image) = 0;
  virtual ClipFrameMetadata frameMetadata(int index) = 0;
  // Throws when the file is empty or its first bytes are not the format's;
  // a file that cannot be read is left to the reader's own message.
  void confirmSignature(const std::string& file) const;

 protected:
  ClipReader() = default;
  // What every open starts with: the path, and an info that holds the
  // format's name and traits alone.
  void beginOpen(const std::string& path);
  // Throws when index is no frame of the clip.
  void checkIndex(int index) const;

  std::string mPath;
  ClipInfo mInfo;
};

}  // namespace Clips
