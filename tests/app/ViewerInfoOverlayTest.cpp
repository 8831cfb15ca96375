/*
 * Tests the overlay in two ways: the naming of frame formats as a plain function from strings to a
 * string, and the drawing by looking for red and white pixels in screenshots of the window. The
 * pixel checks work with rows and loose colour limits, so they depend on the number and order of
 * the text lines and not on exact glyph shapes.
 */
#include <gtest/gtest.h>

#include <string>

#include "ViewerFixture.h"
#include "app/viewer/ViewerInfoOverlay.h"
#include "app/window/MainWindow.h"

namespace ViewerInfoOverlayTests {

using LMR::ViewerInfoOverlay;

TEST(ViewerInfoOverlayFormats, NamesComeFromTheTableOrTheCustomFallBack) {
  // The sizes are matched as text and in order: "0858" misses the entry for 858, and 1080 by 1920
  // misses HD. One empty side still gives a custom name; only two empty sides give an empty one.
  const struct {
    const char* width;
    const char* height;
    const char* name;
  } cases[] = {
      {"3840", "2160", "UHD 1 (3840x2160)"},
      {"1920", "1080", "HD (1920x1080)"},
      {"2048", "858", "2K Anamorphic (2048x858)"},
      {"4440", "2512", "4.5K (4440x2512)"},
      {"2048", "0858", "Custom Framesize (2048x0858)"},
      {"1920", "", "Custom Framesize (1920x)"},
      {"", "1080", "Custom Framesize (x1080)"},
      {"1080", "1920", "Custom Framesize (1080x1920)"},
      {"", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ViewerInfoOverlay::frameFormatName(c.width, c.height), c.name);
  // 300 digits would overrun the limit, so the name is cut to 127 characters at its end and the
  // beginning survives.
  const std::string longName = ViewerInfoOverlay::frameFormatName(std::string(300, '9'), "1");
  EXPECT_EQ(longName.size(), 127u);
  EXPECT_EQ(longName.rfind("Custom Framesize (999", 0), 0u);
}

namespace {

bool isRed(const Screenshot& shot, int x, int y) {
  return shot.at(x, y, 0) > 200 && shot.at(x, y, 1) < 60 && shot.at(x, y, 2) < 60;
}
bool isWhite(const Screenshot& shot, int x, int y) {
  return shot.at(x, y, 0) > 230 && shot.at(x, y, 1) > 230 && shot.at(x, y, 2) > 230;
}

// Rows of the rectangle [x0, x1) x [y0, y1) that hold a pixel of the kind.
int rowsWith(const Screenshot& shot, int x0, int y0, int x1, int y1, bool (*kind)(const Screenshot&, int, int)) {
  int rows = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (kind(shot, x, y)) {
        ++rows;
        // A row counts once however many pixels match, so the result measures the height of the
        // text, not its area.
        break;
      }
    }
  }
  return rows;
}

}  // namespace

// Over the viewer, 20 pixels in: nothing without information lines (even
// with the warning on), then the white name and format lines with one red
// warning line below them, however often the warning is switched on.
TEST_F(ViewerFixture, OverlayDrawsNameFormatAndOneWarningLine) {
  // A local object, so it is gone before TearDown destroys the window it was built on.
  ViewerInfoOverlay overlay(window.get());
  EXPECT_EQ(overlay.getLayer(), 5000);
  overlay.setPosition(20, 20, false);
  overlay.resize(760, 410);
  overlay.setHdrWarning(true);
  Screenshot shot = shoot("overlay-empty");
  ASSERT_GT(shot.width, 0);
  EXPECT_EQ(rowsWith(shot, 20, 20, 500, 120, isRed), 0);
  EXPECT_EQ(rowsWith(shot, 20, 20, 500, 120, isWhite), 0);

  overlay.setFrameInformation("pictra.dpx", "1920", "1080");
  overlay.setHdrWarning(true);
  EXPECT_EQ(overlay.getWarningLines().size(), 1u);
  shot = shoot("overlay-lines");
  int firstRed = -1;
  int lastWhite = -1;
  for (int y = 20; y < 140; ++y) {
    for (int x = 20; x < 500; ++x) {
      // Rows are scanned from the top, so the first red row is kept while the last white row is
      // overwritten. Both start at -1, which makes a missing warning fail the check below.
      if (isRed(shot, x, y) && firstRed < 0) firstRed = y;
      if (isWhite(shot, x, y)) lastWhite = y;
    }
  }
  EXPECT_GT(rowsWith(shot, 20, 20, 500, 140, isWhite), 20) << "two lines of white text";
  ASSERT_GT(firstRed, 0) << "the warning line";
  EXPECT_GT(firstRed, lastWhite) << "the warning lies below the information lines";
  // A second warning line would add its own rows of red and go over this limit.
  EXPECT_LT(rowsWith(shot, 20, 20, 500, 140, isRed), 20) << "one warning line";

  overlay.setHdrWarning(false);
  shot = shoot("overlay-no-warning");
  EXPECT_EQ(rowsWith(shot, 20, 20, 500, 140, isRed), 0);
}

}  // namespace ViewerInfoOverlayTests
