/*
 * Runs the LUT and look file writers twice on the same path, first freely and then under a tiny
 * file size limit. The first run supplies the old file, and the second must report failure without
 * altering it. A table of lambdas brings the writers' differing results, an error object or an
 * int, down to one bool.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "base/ErrorValue.h"
#include "luts/CLUT.h"
#include "luts/KLlut.h"
#include "luts/RgbTriple.h"
#include "luts/VestaLookFile.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;

namespace {

// Every writer of a user's LUT or look file reports a full disk and leaves the
// file it was to replace byte for byte as it was, with nothing beside it.
TEST(FullDisk, WritersKeepTheOldFile) {
  VestaLookFile look;
  KLlut<unsigned short> lut(3, 4);
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(2);
  struct Case {
    const char* name;
    // True means the writer reported an error, so success is asserted with ASSERT_FALSE.
    std::function<bool(const std::string&)> fails;
  } cases[] = {
      {"look file", [&](const std::string& path) { return look.save(path).isError != 0; }},
      {"1D text", [&](const std::string& path) { return lut.writeFile(path, 1) != 0; }},
      {"1D indexed text", [&](const std::string& path) { return lut.writeFile(path, 0) != 0; }},
      {"1D binary", [&](const std::string& path) { return lut.writeFile(path, 2) != 0; }},
      {"3D lattice text", [&](const std::string& path) { return lattice.writeToFile(path, 0, 0).isError != 0; }},
      {"3D mesh", [&](const std::string& path) { return lattice.write_lustre(path, 12, 4095).isError != 0; }},
      {"3D binary", [&](const std::string& path) { return lattice.write_lustre(path).isError != 0; }},
      {"3D cube with shaper", [&](const std::string& path) { return lattice.write_nucoda(path, 4095).isError != 0; }},
      {"3D integer table",
       [&](const std::string& path) { return lattice.writeIntegerTableFile(path, 4095).isError != 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const std::string path = folder.file("user.lut");
    ASSERT_FALSE(c.fails(path)) << "writes in full";
    const std::string old = readFile(path);
    bool failed = false;
    {
      // Each output must exceed 8 bytes to fail here; the binary 1D table, for example, takes 3 *
      // 4 * 2 = 24.
      FileSizeLimit limit(8);
      failed = c.fails(path);
    }
    // Checked outside the limit's scope, so the result is carried out in a variable.
    EXPECT_TRUE(failed);
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(folder.entries(), std::set<std::string>{"user.lut"});
  }
}

}  // namespace
