/*
 * Has numpy write one random frame in two sample layouts to a temporary folder and reads both
 * files back, which gives a reference conversion made outside the C++ code.
 */
#include "NumpyFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace {

std::vector<uint8_t> readAll(const std::string& path) {
  // Opened at its end, so that tellg gives the file's size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

}  // namespace

NumpyFrame numpyB64aFrame(int width, int height, int seed) {
  TestSupport::TemporaryFolder folder;
  // Channel 0 of a pixel is alpha. The first file holds all four channels as big-endian samples,
  // the second channels 1 to 3 in native order.
  const std::string script =
      "import sys, numpy as np\n"
      "w, h, seed, folder = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]\n"
      "argb = np.random.default_rng(seed).integers(0, 65536, size=(h, w, 4), dtype=np.uint16)\n"
      "argb.astype('>u2').tofile(folder + '/frame.b64a')\n"
      "np.ascontiguousarray(argb[:, :, 1:4]).astype(np.uint16).tofile(folder + '/frame.rgb48')\n";
  const int status = TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", script, std::to_string(width),
                                              std::to_string(height), std::to_string(seed), folder.path()});
  EXPECT_EQ(status, 0);
  NumpyFrame frame;
  frame.b64a = readAll(folder.file("frame.b64a"));
  const std::vector<uint8_t> rgb = readAll(folder.file("frame.rgb48"));
  // Two bytes make one sample; no swap is needed, since the script wrote them in this host's
  // order.
  frame.rgb48.resize(rgb.size() / 2);
  std::memcpy(frame.rgb48.data(), rgb.data(), rgb.size());
  return frame;
}
