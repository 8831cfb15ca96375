#include <gtest/gtest.h>

#include "QtMetaOwner.h"
#include "QtTestSupport.h"
#include "base/ErrorValue.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "support/TemporaryFolder.h"

namespace QtMetaDamagedInputTests {

using QtTests::QtMetaOwner;

namespace {

// Everything a player and the extractor do with a clip. The reader either
// refuses the file in its constructor or reads it through, reporting.
bool readThrough(const std::string& path) {
  QtMetaOwner owner;
  try {
    QuicktimeUtil reader(path, &owner);
    reader.setUseDynamicMetadata(true);
    std::vector<std::vector<MetaDataGroup>> groups;
    std::vector<KovaRawMeta::KovaFileHeaderV3> headers;
    reader.extractMetadata(groups, headers, true, true);
    reader.dumpStaticKeys();
    reader.findFirstFrameOffset();
    return true;
  } catch (const ErrorValue&) {
    return false;
  }
}

}  // namespace

// The clip cut after every byte, and every word of its moov set to all ones
// and to zero in turn: no crash, no endless loop, no read outside a buffer
// (the sanitizer builds check that).
TEST(QtMetaDamagedInput, CutsAndDamagedWords) {
  TestSupport::TemporaryFolder folder;
  const std::string whole = QtTests::readWhole(QtTests::makeCameraMovie(
      folder.file("clip.mov"),
      {"--fake-frame-size", "32", "--frames", "3", "--admd-layout", "3", "--key", "com.kova.camera.ProjectFps=22:25000",
       "--key", "com.kova.camera.LookFileXml=1:<x/>", "--key", "com.kova.camera.LookFileActive=1:L", "--key",
       "com.kova.camera.look.lut3d=0:0000004c4c555433000100020000100000000000000000000021000441424344"}));
  const std::string path = folder.file("damaged.mov");
  int opened = 0;
  for (size_t length = 0; length < whole.size(); ++length) {
    QtTests::writeWhole(path, whole.substr(0, length));
    opened += readThrough(path);
  }
  // The moov is the last atom: no cut leaves it whole.
  EXPECT_EQ(opened, 0);

  const size_t moovAt = whole.rfind("moov") - 4;
  int read = 0;
  for (size_t at = moovAt + 8; at + 4 <= whole.size(); at += 4) {
    for (const char* word : {"\xFF\xFF\xFF\xFF", "\0\0\0\0"}) {
      std::string damaged = whole;
      damaged.replace(at, 4, word, 4);
      QtTests::writeWhole(path, damaged);
      read += readThrough(path);
    }
  }
  EXPECT_GT(read, 0);
}

}  // namespace QtMetaDamagedInputTests
