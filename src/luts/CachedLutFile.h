#pragma once

#include <string>

template <typename T>
class KLlut;

// Copies the table of a LUT file into destination through the process-wide
// LUT cache of its element type (unsigned short, unsigned int or float),
// reading the file on the first request: what a LUT asks for when it reads a
// file with its cache on. With autoAdjust the destination takes the cached
// shape; without it the shapes must agree. On failure the destination is
// cleared, the failure logged and false returned. The cache defines it, so
// that the LUT need not know the cache.
template <typename T>
bool copyCachedLutFile(KLlut<T>* destination, const std::string& fileName, bool autoAdjust);
