#pragma once

#include <string>

// OpenEXR allocates an attribute's value at the size the file claims (a
// preview at its width × height, a string of a string vector at its length)
// before it reads the value, so a file of a hundred bytes can make it take
// gigabytes. This walks the header the way the library reads it and throws
// std::runtime_error naming the attribute when such a size is larger than
// what the file holds after it. It also refuses a picture one block of whose
// lines (or one tile) would need more than 256 MB of decoding buffers.
// Damage of another kind is left to the library to name.
void checkOpenExrHeaderSizes(const std::string& path);
