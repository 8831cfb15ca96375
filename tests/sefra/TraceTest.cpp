#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace {

std::string ownExecutable() {
  char path[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : "";
}

// The calls of a trace whose names match, in order, without call numbers.
std::vector<std::string> callsMatching(const std::string& dump, const std::regex& name) {
  std::vector<std::string> calls;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string call = line.substr(space + 1);
    if (std::regex_search(call.substr(0, call.find('(')), name)) calls.push_back(call);
  }
  return calls;
}

}  // namespace

// apitrace records the mapped upload of GlTest.OneMappedUpload: the buffer
// is orphaned by mapping its whole range invalidated (no fresh allocation by
// glBufferData on every map), written and copied into the texture from
// offset 0, all inside one balanced push of the attribute stacks.
TEST(Trace, MappedUploadOrphansTheBufferAndBalancesTheStacks) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "apitrace preloads its wrapper, which a sanitizer runtime does not allow";
#endif
  TestSupport::TemporaryFolder folder;
  const std::string trace = folder.file("upload.trace");
  std::string output;
  ASSERT_EQ(TestSupport::runProgram({"apitrace", "trace", "-o", trace, ownExecutable(),
                                     "--gtest_filter=GlTest.OneMappedUpload"},
                                    &output),
            0)
      << output;
  std::string dump;
  ASSERT_EQ(TestSupport::runProgram({"apitrace", "dump", "--color=never", trace}, &dump), 0);

  const std::vector<std::string> upload =
      callsMatching(dump, std::regex("^gl(BufferDataARB|MapBufferARB|MapBufferRange|UnmapBufferARB|TexSubImage2D)$"));
  ASSERT_GE(upload.size(), 3u) << dump;
  // The buffer's storage is given once, when the texture attaches it.
  EXPECT_EQ(std::count_if(upload.begin(), upload.end(),
                          [](const std::string& call) {
                            return call.rfind("glBufferDataARB(target = GL_PIXEL_UNPACK_BUFFER", 0) == 0;
                          }),
            1);
  const std::vector<std::string> last(upload.end() - 3, upload.end());
  EXPECT_EQ(last[0].rfind("glMapBufferRange(target = GL_PIXEL_UNPACK_BUFFER, offset = 0, length = 16384, "
                          "access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT) = 0x",
                          0),
            0u)
      << last[0];
  EXPECT_EQ(last[1], "glUnmapBufferARB(target = GL_PIXEL_UNPACK_BUFFER) = GL_TRUE");
  EXPECT_EQ(last[2], "glTexSubImage2D(target = GL_TEXTURE_RECTANGLE, level = 0, xoffset = 0, yoffset = 0, "
                     "width = 64, height = 32, format = GL_RGBA, type = GL_UNSIGNED_SHORT, pixels = NULL)");

  int depth = 0;
  int clientDepth = 0;
  for (const std::string& call : callsMatching(dump, std::regex("^gl(Push|Pop)(Client)?Attrib$"))) {
    int& counter = call.find("Client") != std::string::npos ? clientDepth : depth;
    counter += call.rfind("glPush", 0) == 0 ? 1 : -1;
    EXPECT_GE(counter, 0) << call;
  }
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(clientDepth, 0);
  EXPECT_FALSE(callsMatching(dump, std::regex("^glPushClientAttrib$")).empty());
}
