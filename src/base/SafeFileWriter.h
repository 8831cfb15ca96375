#pragma once

#include <cstdio>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "base/FreeName.h"

class ErrorValue;

// Writes a file the user owns so that no failure costs the old one: the new
// bytes go to a temporary file in the same folder, every write, the flush, the
// fsync and the close are checked, and only then is the temporary renamed over
// the old file. On any failure, and when the writer is destroyed without a
// commit, the temporary is removed and the old file is left as it was.
//
// A replaced file keeps its permission bits; a path through a symbolic link
// replaces the file the link points to. A path naming something that cannot be
// replaced (a device such as /dev/full, a pipe) is written in place; a pipe
// that no program reads is refused rather than waited on. For a
// file the program names itself (Links::Replace) a symbolic link at the path
// is replaced by the new file, never written through.
//
// The temporary is named ".lumora-<process id>-<n>.tmp", short enough for any
// name the folder can hold. Temporaries of that form that a process left
// when it died (killed before it could remove them) are removed by the next
// commit in their folder once they have lain unchanged for ten minutes.
//
// A writer made with a list of names writes a new file and never replaces
// one: commit gives the content the first of the names that no entry holds
// (a device or pipe at the first name takes the bytes, as above).
//
//   SafeFileWriter writer(path);
//   ErrorValue result = writer.open();
//   if (!result.isError) { std::fprintf(writer.file(), ...); result = writer.commit(); }
class SafeFileWriter {
 public:
  enum class Links { Follow, Replace };
  using Names = FreeNames;

  explicit SafeFileWriter(std::string path, Links links = Links::Follow);
  // Writes a new file under the first free one of names: the name is taken
  // in one step at commit, so writers into one folder at once never share
  // one, and no name is taken before the content is complete.
  explicit SafeFileWriter(Names names);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Writes data as the whole new content of path.
  static ErrorValue writeFile(const std::string& path, std::string_view data, Links links = Links::Follow);

  // Creates the temporary file; the old file is not touched.
  ErrorValue open();
  // The open file for fprintf and fwrite; null before open and after commit.
  FILE* file() const { return mFile; }
  // A stream over the same file, for writers that speak std::ostream.
  std::ostream& stream();
  // Appends bytes. A failure here or on file() or stream() is reported by commit.
  void write(std::string_view data);
  // Makes the new content the file's; an error leaves the old file untouched.
  ErrorValue commit();
  // The file written: after the commit of a new file, the name it took.
  const std::string& path() const { return mPath; }

 private:
  class StreamBuffer;

  ErrorValue failure(const char* what, int error);
  void discard();
  // Moves the complete temporary to the first free name: 0 or the error.
  int takeFreeName();

  std::string mPath;
  const Links mLinks;
  const Names mNames;
  std::string mTarget;
  std::string mTemporary;
  FILE* mFile = nullptr;
  // The file's buffer: stdio's own is a page, so a large report costs a
  // system call every few rows.
  std::unique_ptr<char[]> mFileBuffer;
  int mWriteError = 0;
  std::unique_ptr<StreamBuffer> mBuffer;
  std::unique_ptr<std::ostream> mStream;
};
