#include "clips/reader/ClipReaderRegistry.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "base/ErrorValue.h"
#include "clips/reader/DpxClipReader.h"
#include "clips/reader/MxfClipReader.h"
#include "clips/reader/QuicktimeClipReader.h"

namespace Clips {

const std::vector<std::string>& ClipReaderRegistry::extensions() {
  static const std::vector<std::string> list = {".mov", ".mxf", ".dpx"};
  return list;
}

std::string ClipReaderRegistry::lowerExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

bool ClipReaderRegistry::handles(const std::string& path) {
  const std::string extension = lowerExtension(path);
  return std::find(extensions().begin(), extensions().end(), extension) != extensions().end();
}

std::unique_ptr<ClipReader> ClipReaderRegistry::create(const std::string& path) {
  const std::string extension = lowerExtension(path);
  if (extension == ".mov") return std::make_unique<QuicktimeClipReader>();
  if (extension == ".mxf") return std::make_unique<MxfClipReader>();
  if (extension == ".dpx") return std::make_unique<DpxClipReader>();
  return nullptr;
}

bool ClipReaderRegistry::holdsStillFrames(const std::string& path) {
  const std::unique_ptr<ClipReader> reader = create(path);
  return reader && reader->stillFrames();
}

bool ClipReaderRegistry::carriesFrameHeaders(const std::string& path) {
  const std::unique_ptr<ClipReader> reader = create(path);
  return reader && reader->frameHeaders();
}

std::unique_ptr<ClipReader> ClipReaderRegistry::open(const std::string& path) {
  std::unique_ptr<ClipReader> reader = create(path);
  if (!reader) throw ErrorValue("Unknown file format: %s", path.c_str());
  try {
    reader->open(path);
  } catch (const ErrorValue&) {
    // Each reader checks its format's signature on its own first read, so a
    // clip that opens is read once; a refused file that is not of the format
    // at all is named so.
    reader->confirmSignature(reader->signatureFile(path));
    throw;
  }
  return reader;
}

}  // namespace Clips
