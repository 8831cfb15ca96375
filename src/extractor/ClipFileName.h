#pragma once

#include <string>
#include <string_view>

// Whether a clip path ends in the given extension after at least one other
// character that is no line end, compared case-sensitively as the camera
// writes its names ("x.mov", and "xmov" too: the dot is any character).
bool hasClipExtension(const std::string& name, std::string_view extension);
