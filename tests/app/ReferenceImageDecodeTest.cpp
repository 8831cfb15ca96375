#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ViewerFixture.h"
#include "app/look/HelperFiles.h"
#include "app/look/ReferenceImageDecode.h"
#include "app/viewer/Viewer.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "clips/reader/ClipImage.h"
#include "clips/reader/ClipReader.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "guicomponents/image/Image.h"
#include "platform/ExecutablePath.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace ReferenceImageDecodeTests {

namespace {

std::string pictraPath() { return LMR::pictraImagePath(LMR::helperFilePath(Platform::executablePath())); }

bool samePixels(const Clips::ClipImage& a, const Clips::ClipImage& b) {
  if (a.layout != b.layout || a.width != b.width || a.height != b.height) return false;
  if (a.layout == Clips::ClipImage::Layout::kB64a) return a.bytes == b.bytes;
  for (int c = 0; c < 3; ++c)
    if (!(a.rgb[c] == b.rgb[c])) return false;
  return a.rgb.dc() == b.rgb.dc();
}

}  // namespace

// The decode on its own thread gives the picture the reader gives on the
// caller's, and hands it over once.
TEST(ReferenceImageDecode, GivesTheReadersPictureOnce) {
  LMR::ReferenceImageDecode decode(pictraPath());
  Clips::ClipImage expected;
  Clips::ClipReaderRegistry::open(pictraPath())->readFrame(0, expected);
  const std::unique_ptr<Clips::ClipImage> image = decode.take();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 1920u);
  EXPECT_EQ(image->height, 1080u);
  EXPECT_TRUE(samePixels(*image, expected));
  EXPECT_THROW(decode.take(), ErrorValue);
}

// A missing or damaged still is an error when the picture is asked for, and
// a decode nobody asks ends quietly with its object.
TEST(ReferenceImageDecode, AStillThatCannotBeReadIsAnErrorOnTake) {
  TestSupport::TemporaryFolder folder;
  const std::string truncated = folder.file("truncated.dpx");
  TestSupport::writeFile(truncated, TestSupport::readFile(pictraPath()).substr(0, 3000));
  for (const std::string& path : {folder.file("missing.dpx"), truncated}) {
    SCOPED_TRACE(path);
    LMR::ReferenceImageDecode decode(path);
    try {
      decode.take();
      ADD_FAILURE() << "no error";
    } catch (const ErrorValue& error) {
      EXPECT_FALSE(error.message.empty());
    }
    EXPECT_NO_THROW(LMR::ReferenceImageDecode{path});
  }
}

using EarlyReferenceDecode = ViewerFixture;

// The viewer shows the still from the decode the window was handed, and
// takes it only once; a decode of another file is left for a fresh one of
// the reference still, with no message.
TEST_F(EarlyReferenceDecode, TheViewerShowsTheHandedDecodeOfTheReferenceStillOnly) {
  TestSupport::TemporaryFolder folder;
  for (const std::string& path : {pictraPath(), folder.file("other.dpx")}) {
    SCOPED_TRACE(path);
    const auto before = viewer->getImage();
    window->setReferenceDecode(std::make_unique<LMR::ReferenceImageDecode>(path));
    viewer->loadPictraImage();
    EXPECT_EQ(window->takeReferenceDecode(), nullptr);
    EXPECT_EQ(viewer->getLoadMessage(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return viewer->getImage() != before && viewer->getImage()->getWidth() == 1920; }));
  }
}

}  // namespace ReferenceImageDecodeTests
