/*
 * Builds a folder tree on disk and reads it back through python3, which gives the tests a listing
 * made independently of the program. The constructor runs one script to create the entries, and
 * listdir() runs another and decodes its output. Names come back as hex, one to a line, since a
 * raw line feed inside a name would split it.
 */
#include "FolderTree.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/ExternalProgram.h"

namespace GuiTest {

namespace {

const char* const kMakeTree = R"(
import os, sys
root = os.fsencode(sys.argv[1])
folders = [b'Sub folder', 'Ünïcode ß'.encode(), b'folder10', b'folder9', b'.hidden']
files = [b'file10.cube', b'file9.cube', b'Grade.CUBE', b'look.3dl', b'notes.txt', b'blank name.cube',
         'Ümlaut.cube'.encode(), b'bad\xff\xfe name.cube', b'line\nfeed.cube', b'L' * 250 + b'.cube',
         b'.secret.cube']
for name in folders:
    os.mkdir(os.path.join(root, name))
for name in files:
    with open(os.path.join(root, name), 'wb') as f:
        f.write(b'x')
with open(os.path.join(root, b'Sub folder', b'inner.cube'), 'wb') as f:
    f.write(b'y')
)";

const char* const kListDir = R"(
import os, sys
for name in os.listdir(os.fsencode(sys.argv[1])):
    print(name.hex())
)";

// Takes two digits at a time and ignores an odd one at the end: "6c0a6" gives 'l' and a line feed.
std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace

FolderTree::FolderTree() {
  // An ASSERT cannot be used in a constructor, as it returns a value.
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", kMakeTree, root()}), 0);
}

std::vector<std::string> FolderTree::listdir(const std::string& relative) const {
  std::string output;
  const std::string folder = relative.empty() ? root() : root() + "/" + relative;
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", kListDir, folder}, &output), 0);
  std::vector<std::string> names;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) names.push_back(fromHex(line));
  return names;
}

}  // namespace GuiTest
