/*
 * Chooses a clip reader by the file name's extension from one static table. A lookup by path
 * lower-cases the extension and scans the rows for one that lists it for the asked use; the row
 * then gives the format name, the traits or, through its function pointer, a new reader. Opening
 * goes a step further: when the reader refuses the clip with an ErrorValue, the signature check
 * decides which error the caller sees.
 */
#include "clips/reader/ClipReaderRegistry.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "base/ErrorValue.h"
#include "clips/reader/DpxClipReader.h"
#include "clips/reader/MxfClipReader.h"
#include "clips/reader/QuicktimeClipReader.h"

namespace Clips {

namespace {

struct Extension {
  const char* text;
  // A bit set of Use values, so one extension can serve the player, the batch or both.
  unsigned uses;
};

struct Row {
  const char* format;
  std::vector<Extension> extensions;
  ClipTraits traits;
  std::unique_ptr<ClipReader> (*create)();
};

template <class Reader>
std::unique_ptr<ClipReader> make() {
  return std::make_unique<Reader>();
}

// A reader's row: its format's name and traits are the reader's own.
template <class Reader>
Row readerRow(std::vector<Extension> extensions) {
  return {Reader::kFormat, std::move(extensions), Reader::kTraits, &make<Reader>};
}

constexpr unsigned kEverywhere = ClipReaderRegistry::kPlayer | ClipReaderRegistry::kBatch;

// The batch reads DPX frames as sequences of its own, and takes ".qt"
// movies the player does not open.
const std::vector<Row>& rows() {
  // Built on the first call and kept until the program ends, so the row pointers rowOf returns
  // stay valid.
  static const std::vector<Row> table = {
      readerRow<QuicktimeClipReader>({{".mov", kEverywhere}, {".qt", ClipReaderRegistry::kBatch}}),
      readerRow<MxfClipReader>({{".mxf", kEverywhere}}),
      readerRow<DpxClipReader>({{".dpx", ClipReaderRegistry::kPlayer}}),
  };
  return table;
}

// The first row that lists the extension for this use wins. For "clip.qt" with kPlayer, the
// entry's uses are 2 and 2 & 1 is 0, so the result is null; with kBatch the QuickTime row is
// found.
const Row* rowOf(const std::string& path, unsigned use) {
  const std::string extension = ClipReaderRegistry::lowerExtension(path);
  for (const Row& row : rows()) {
    for (const Extension& known : row.extensions)
      if ((known.uses & use) != 0 && extension == known.text) return &row;
  }
  return nullptr;
}

}  // namespace

const std::vector<std::string>& ClipReaderRegistry::extensions() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> taken;
    for (const Row& row : rows()) {
      for (const Extension& known : row.extensions)
        if ((known.uses & kPlayer) != 0) taken.emplace_back(known.text);
    }
    return taken;
  }();
  return list;
}

std::string ClipReaderRegistry::lowerExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: in "/a.b/clip" the dot is at 2 and the slash
  // at 4, so there is no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot);
  // The character goes through unsigned char because std::tolower is undefined for negative
  // values, which bytes above 127 can be in a plain char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

bool ClipReaderRegistry::handles(const std::string& path, Use use) { return rowOf(path, use) != nullptr; }

const char* ClipReaderRegistry::formatOf(const std::string& path, Use use) {
  const Row* row = rowOf(path, use);
  return row ? row->format : nullptr;
}

std::unique_ptr<ClipReader> ClipReaderRegistry::create(const std::string& path) {
  const Row* row = rowOf(path, kPlayer);
  return row ? row->create() : nullptr;
}

// The name must match exactly, letter case included.
ClipTraits ClipReaderRegistry::traitsOf(const std::string& format) {
  for (const Row& row : rows())
    if (format == row.format) return row.traits;
  return {};
}

bool ClipReaderRegistry::holdsStillFrames(const std::string& path) {
  const Row* row = rowOf(path, kPlayer);
  return row && row->traits.stillFrames;
}

bool ClipReaderRegistry::carriesFrameHeaders(const std::string& path) {
  const Row* row = rowOf(path, kPlayer);
  return row && row->traits.frameHeaders;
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
    // Reached when the signature check found nothing to object to or could not open the file: the
    // reader's own error then goes on unchanged.
    throw;
  }
  return reader;
}

}  // namespace Clips
