#pragma once
// Shared by the QuickTime tests: the camera-movie generator, the movie
// layer's log lines, and small atom builders.
#include "support/LogCapture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QtTests {

// Runs qtgen/make_camera_movie.py with the given options; the movie's path.
std::string makeCameraMovie(const std::string& path, const std::vector<std::string>& options);

std::string readWhole(const std::string& path);
void writeWhole(const std::string& path, const std::string& bytes);
// The bytes of the first top-level moov of a file.
std::vector<char> moovOf(const std::string& bytes);

// Lines the process logger wrote while this lives, since the last clear.
class QtLogLines : public TestSupport::LogCapture {
 public:
  bool saw(const std::string& part) const { return contains(part); }
};

// An atom of that type around the body.
std::string atom(const std::string& type, const std::string& body);
std::string be32(uint32_t value);

}  // namespace QtTests
