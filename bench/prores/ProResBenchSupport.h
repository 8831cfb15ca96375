#pragma once

// What the ProRes benchmarks share: the folder their ffmpeg-made inputs are
// kept in between runs, and ffmpeg run as a black box.

#include <string>
#include <vector>

std::string benchFolder();
// Runs ffmpeg with the arguments after "ffmpeg -nostdin -v error -y"; true on success.
bool ffmpeg(std::vector<std::string> arguments);
