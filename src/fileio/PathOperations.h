#pragma once

#include <cstdint>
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
