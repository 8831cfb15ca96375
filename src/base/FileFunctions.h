#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class ErrorValue;

// True when at least one more byte can be read from the file's position, which
// is restored. Throws an ErrorValue when the file is null or its position
// cannot be read or restored.
bool fbytesfleft(FILE* file);

// The size of an open file (0 for a null file); nothing is done without size.
ErrorValue fileSize(FILE* file, uint64_t* size);

// The size of the named file; 0 and an error when it cannot be opened.
ErrorValue fileSize(const std::string& path, uint64_t* size);

// Whether the file's modification time (seconds since 1970) differs from time;
// a null path is success with differs false.
ErrorValue fileTimeDiffers(const char* path, int64_t time, bool& differs);

// The C runtime's message for its current error number. The text stays valid
// until the calling thread asks again.
const char* errnoText();
