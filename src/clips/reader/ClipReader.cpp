/*
 * Holds the steps the format readers share: resetting the clip's info when an open starts,
 * refusing frame indexes outside the clip, and telling a file of the wrong type from one that
 * failed for another reason.
 */
#include "clips/reader/ClipReader.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/ErrorValue.h"

namespace Clips {

namespace {

// Enough for an MXF run-in.
constexpr size_t kSignatureBytes = 65536;

}  // namespace

void ClipReader::beginOpen(const std::string& path) {
  mPath = path;
  // A fresh ClipInfo drops what an earlier open left, so this has to run before a reader fills in
  // its fields.
  mInfo = ClipInfo();
  mInfo.format = formatName();
  mInfo.traits = traits();
}

// Until an open sets a frame count it is 0, so every index is refused.
void ClipReader::checkIndex(int index) const {
  if (index < 0 || index >= mInfo.frameCount)
    throw ErrorValue("Frame %d of %s does not exist (the clip has %d)", index, mPath.c_str(), mInfo.frameCount);
}

void ClipReader::confirmSignature(const std::string& file) const {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> handle(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!handle) return;
  std::vector<unsigned char> bytes(kSignatureBytes);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), handle.get()));
  if (bytes.empty()) throw ErrorValue("%s is empty: no %s file", file.c_str(), formatName());
  if (!validSignature(bytes.data(), bytes.size()))
    throw ErrorValue("%s is no %s file: its first bytes are not the format's signature", file.c_str(), formatName());
}

}  // namespace Clips
