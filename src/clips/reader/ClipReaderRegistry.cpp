#include "clips/reader/ClipReaderRegistry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "base/ErrorValue.h"
#include "clips/reader/DpxClipReader.h"
#include "clips/reader/MxfClipReader.h"
#include "clips/reader/QuicktimeClipReader.h"

namespace Clips {

namespace {

// Enough for an MXF run-in.
constexpr size_t kSignatureBytes = 65536;

}  // namespace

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

std::unique_ptr<ClipReader> ClipReaderRegistry::open(const std::string& path) {
  std::unique_ptr<ClipReader> reader = create(path);
  if (!reader) throw ErrorValue("Unknown file format: %s", path.c_str());
  confirmSignature(*reader, reader->signatureFile(path));
  reader->open(path);
  return reader;
}

void ClipReaderRegistry::confirmSignature(const ClipReader& reader, const std::string& file) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> handle(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!handle) return;
  std::vector<unsigned char> bytes(kSignatureBytes);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), handle.get()));
  if (bytes.empty()) throw ErrorValue("%s is empty: no %s file", file.c_str(), reader.formatName());
  if (!reader.validSignature(bytes.data(), bytes.size()))
    throw ErrorValue("%s is no %s file: its first bytes are not the format's signature", file.c_str(),
                     reader.formatName());
}

}  // namespace Clips
