#pragma once

// The file and string front-ends shared by every CLUT reader and writer.
// Included by the CLUT format sources only.

#include <sstream>
#include <string>
#include <string_view>

#include "base/ErrorValue.h"
#include "base/SafeFileWriter.h"
#include "luts/WholeFile.h"

namespace CLUTFrontEnds {

// Reads the whole file, then runs the stream parser over its bytes. A file
// larger than maxBytes, the largest the format can hold, is refused unread.
template <typename Parse>
ErrorValue readFile(const std::string& path, bool binary, int64_t maxBytes, const char* format, Parse parse) {
  std::string content;
  int64_t length = 0;
  WholeFile::Result loaded = WholeFile::load(path, binary, content, length, maxBytes);
  if (loaded == WholeFile::TooLarge) return WholeFile::tooLarge(path, length, maxBytes, format);
  if (loaded != WholeFile::Loaded) return ErrorValue("Could not open file \"%s\".", path.c_str());
  std::istringstream in(std::move(content));
  return parse(in);
}

template <typename Parse>
ErrorValue readString(const std::string& text, Parse parse) {
  std::istringstream in(text);
  return parse(in);
}

// writerName opens the message of a file that cannot be created.
// The old file is replaced only once the whole new one is safely written.
template <typename Write>
ErrorValue writeFile(const std::string& path, const char* writerName, Write write) {
  SafeFileWriter writer(path);
  if (writer.open().isError) return ErrorValue("%s: could not open \"%s\".", writerName, path.c_str());
  ErrorValue result = write(writer.stream());
  if (result.isError) return result;
  return writer.commit().append("%s: could not write \"%s\".", writerName, path.c_str());
}

// Writes a prepared text or block; format names the format in the failure
// ("failed to write lustre lut: ...").
inline ErrorValue putData(std::ostream& out, std::string_view data, const char* format) {
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  out.flush();
  if (out) return ErrorValue();
  return ErrorValue("failed to write %s lut: %s", format, "Serious I/O error while writing.");
}

// The output string changes only when the writer succeeds.
template <typename Write>
ErrorValue writeString(std::string& out, Write write) {
  std::ostringstream stream;
  ErrorValue result = write(stream);
  if (!result.isError) out = std::move(stream).str();
  return result;
}

}  // namespace CLUTFrontEnds
