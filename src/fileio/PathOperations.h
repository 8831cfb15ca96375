#pragma once

#include <cstdint>
#include <list>
#include <string>

class ErrorValue;

// Folder work on the local disk for the local file systems.

// Creates every missing folder of the path with the process's default
// permissions. A path that is already a folder succeeds unchanged; one that
// exists as anything else fails.
ErrorValue makeDirectory(const std::string& path);
// Removes the path with everything below it; an empty path succeeds and the
// root folder is never removed.
ErrorValue removeDirectory(const std::string& path);
bool pathExists(const std::string& path);
// The byte size of a file; throws ErrorValue "File not found." on failure.
uint64_t fileSizeOf(const std::string& path);

// Helpers of the same group that the file systems themselves do not call.
// Hidden files are those whose name begins with a dot; there is no
// temporary-file attribute on this system.

// An existing path with any write bit set, or a folder in which a scratch
// file "delete_me" can be made (and is removed again).
bool isPathWritable(const std::string& path);
// Searches the folder (and, unless flat, its sub-folders first) for an
// entry of that name; the first match goes to found.
bool findFileInTree(const std::string& folder, const std::string& name, std::string& found, bool flat);
// The regular files of a folder (walked recursively when asked), or the
// path itself when it is a regular file, whose names end with ending
// (compared without regard to case; an empty ending takes all).
ErrorValue listFilesInTree(const std::string& path, std::list<std::string>& files, bool recursive,
                           const std::string& ending);
// Copies source to target; an empty target becomes the source's folder, "/."
// and the source's name. An existing target is replaced only with overwrite.
ErrorValue copyAsHiddenFile(const std::string& source, std::string& target, bool overwrite, bool temporary);
// Succeeds when the file's name already shows the wanted visibility; hiding
// or showing a file would mean renaming it, which this helper does not do.
ErrorValue setFileVisible(const std::string& path, bool visible);
