/*
 * Renders real widgets in a window, captures that window with ImageMagick and compares its pixels
 * with what the skin images should give. Each test places its widgets over a grey backdrop and
 * sets their values before calling screenshot(), because later changes would not be in the
 * capture. skin() decodes the built-in PNG that a widget draws from, over() computes the blended
 * colour in software, and expectBlock() checks one rectangle of skin against the screen.
 * Coordinates in the tests are window pixels, so a widget's position is added to each offset
 * inside it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "gui/ColorWheel.h"
#include "gui/KovaResource.h"
#include "gui/ResourceEntry.h"
#include "gui/Scrollbar.h"
#include "gui/Slider.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/gui/WidgetFixture.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

using Rgba = std::array<double, 4>;

// An RGB or RGBA image as ImageMagick decodes it.
class Picture {
 public:
  // Raw output from convert has no header, so the width is asked for first with identify; at()
  // needs it to find a row. The format must match the channel count: "rgba" with 4, "rgb" with 3.
  bool load(const std::string& path, const char* format, int channels) {
    mChannels = channels;
    std::string size;
    if (TestSupport::runProgram({"identify", "-format", "%w %h", path}, &size) != 0) return false;
    mWidth = std::stoi(size.substr(0, size.find(' ')));
    // Depth 8 gives one byte per channel, the layout at() indexes.
    return TestSupport::runProgram({"convert", path, "-depth", "8", std::string(format) + ":-"}, &mBytes) == 0;
  }
  // Pixels lie row by row without padding. Colours stay in 0 .. 255 while alpha is scaled to 0 ..
  // 1, the mix over() expects; three-channel pictures count as opaque. The point must lie inside
  // the picture.
  Rgba at(int x, int y) const {
    const auto* p = reinterpret_cast<const unsigned char*>(mBytes.data()) +
                    (static_cast<size_t>(y) * mWidth + x) * mChannels;
    return {double(p[0]), double(p[1]), double(p[2]), mChannels == 4 ? p[3] / 255.0 : 1.0};
  }

 private:
  int mWidth = 0;
  int mChannels = 0;
  std::string mBytes;
};

// The texel modulated by the current colour, blended over what lies below.
Rgba over(const Rgba& texel, const Rgba& colour, const Rgba& below) {
  // For example, an opaque texel of 255 in kHalf over 100 gives 255 * 0.5 + 100 * 0.5 = 177.5.
  const double alpha = texel[3] * colour[3];
  Rgba result{0, 0, 0, 1};
  for (int c = 0; c < 3; ++c) result[c] = texel[c] * colour[c] * alpha + below[c] * (1.0 - alpha);
  return result;
}

const Rgba kWhite{1, 1, 1, 1};
const Rgba kHalf{1, 1, 1, 0.5};
const Rgba kBackdrop{GuiTest::kBackdropGrey, GuiTest::kBackdropGrey, GuiTest::kBackdropGrey, 1};

// Nothing but the backdrop below.
Rgba flat(int, int) { return kBackdrop; }

class WidgetSkinTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    // A skip or fatal failure in the base SetUp only leaves that function, so it has to be checked
    // here before the window is used.
    if (IsSkipped() || HasFatalFailure()) return;
    mWindow->resize(kWidth, kHeight);
    // The new size may take some loop passes to arrive, and the positions below count on it.
    ASSERT_TRUE(pumpUntil([this] { return mWindow->getWidth() == kWidth; }));
    mFolder = std::make_unique<TestSupport::TemporaryFolder>("lumora-widget-skins");
  }
  void TearDown() override {
    // Also runs when SetUp returned early; the pointer is then null and reset does nothing.
    mFolder.reset();
    GuiTest::WidgetTest::TearDown();
  }

  Picture skin(const std::string& name) {
    const Gui::ResourceEntry* entry = resources().find(name);
    const std::string path = mFolder->file(name + ".png");
    // The explicit size keeps the zero bytes inside the PNG data, which a plain C string would cut
    // off.
    TestSupport::writeFile(path, std::string(reinterpret_cast<const char*>(entry->data), entry->size));
    Picture picture;
    EXPECT_TRUE(picture.load(path, "rgba", 4));
    return picture;
  }

  // The window as the X server holds it after a few frames.
  Picture screenshot() {
    mApplication->runPasses(2);
    const std::string path = mFolder->file("shot.png");
    EXPECT_EQ(TestSupport::runProgram({"import", "-window", xWindowId(), path}), 0);
    Picture picture;
    EXPECT_TRUE(picture.load(path, "rgb", 3));
    return picture;
  }

  // Compares w x h screen pixels from (x, y) with the skin's pixels from
  // (sx, sy) drawn in the colour over what lies below; map turns a skin
  // offset into a screen offset (rotated skins).
  void expectBlock(const Picture& shot, int x, int y, const Picture& image, int sx, int sy, int w, int h,
                   const Rgba& colour, const std::function<Rgba(int, int)>& below, const char* what,
                   const std::function<std::pair<int, int>(int, int)>& map = nullptr) {
    // Counts wrong channels, not pixels. Only the first five are reported, so a misplaced block
    // does not flood the output.
    int failures = 0;
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) {
        const auto [dx, dy] = map ? map(i, j) : std::make_pair(i, j);
        // below receives the offset within the block before map is applied, so the callers
        // describe the background in skin directions even for a turned widget.
        const Rgba expected = over(image.at(sx + i, sy + j), colour, below(i, j));
        const Rgba seen = shot.at(x + dx, y + dy);
        for (int c = 0; c < 3; ++c) {
          // Two steps of 255 are allowed for rounding in the blending. The counter goes up only
          // when the first condition holds.
          if (std::abs(seen[c] - expected[c]) > 2.0 && ++failures <= 5) {
            ADD_FAILURE() << what << " at skin " << sx + i << "," << sy + j << " channel " << c << ": " << seen[c]
                          << " drawn, " << expected[c] << " expected";
          }
        }
      }
    }
  }

  std::unique_ptr<TestSupport::TemporaryFolder> mFolder;
};

TEST_F(WidgetSkinTest, ScrollbarsDrawTheirTrackAndThumbFromTheSkin) {
  GuiTest::Backdrop backdrop(mWindow.get());
  backdrop.resize(kWidth, kHeight);
  Gui::Scrollbar horizontal(mWindow.get(), 0);
  horizontal.setPosition(20, 20, true);
  horizontal.resize(200, 15);
  Gui::Scrollbar vertical(mWindow.get(), 1);
  vertical.setPosition(600, 20, true);
  vertical.resize(15, 200);
  for (Gui::Scrollbar* bar : {&horizontal, &vertical}) {
    bar->setRange(100);
    bar->setPageSize(25);
    bar->setValue(40, true);
  }
  // With a length of 200, a range of 100, a page of 25 and a value of 40, the thumb is 200 * 25 /
  // 100 = 50 long and starts at 200 * 40 / 100 = 80, which is x = 100 on the screen.
  const Picture image = skin("ScrollbarImage");
  const Picture shot = screenshot();
  // The thumb (50 pixels at 80) over the track, whose column is the same everywhere.
  const auto track = [&](int, int j) { return over(image.at(5, j), kWhite, kBackdrop); };
  expectBlock(shot, 20, 20, image, 0, 0, 1, 15, kWhite, flat, "track");
  expectBlock(shot, 219, 20, image, 0, 0, 1, 15, kWhite, flat, "track end");
  expectBlock(shot, 100, 20, image, 0, 15, 4, 15, kWhite, track, "thumb start");
  // The 13 pixel grip sits in the middle of the thumb: (50 - 13) / 2 rounds down to 18, hence 100
  // + 18.
  expectBlock(shot, 118, 20, image, 71, 15, 13, 15, kWhite, track, "grip");
  // The vertical bar is the same strip turned a quarter clockwise.
  const auto turned = [](int i, int j) { return std::make_pair(14 - j, i); };
  // Row 0 of the strip lands on the rightmost column, 600 + 14, and the strip's x runs down the
  // screen. The thumb starts at 20 + 80 as in the horizontal bar.
  expectBlock(shot, 600, 100, image, 0, 15, 4, 15, kWhite, [&](int, int j) { return track(0, j); },
              "vertical thumb start", turned);
}

TEST_F(WidgetSkinTest, SlidersShadeTheirRangeAndMarkAHandleOutsideIt) {
  GuiTest::Backdrop backdrop(mWindow.get());
  backdrop.resize(kWidth, kHeight);
  Gui::Slider plain(mWindow.get(), 0, false);
  Gui::Slider restricted(mWindow.get(), 0, false);
  Gui::Slider locked(mWindow.get(), 0, false);
  // The sliders end up at y = 50 (plain), 80 (restricted) and 110 (locked); the checks below use
  // these numbers directly.
  int y = 50;
  for (Gui::Slider* slider : {&plain, &restricted, &locked}) {
    slider->setPosition(20, y, true);
    slider->resize(300, slider->getPreferredHeight());
    y += 30;
  }
  EXPECT_EQ(plain.getHeight(), 21);
  plain.setValue(50, true, false, false);
  // The value lies above the maximum set next. The handle is still expected at 90, so the limits
  // must mark the value and not pull it in.
  restricted.setValue(90, true, false, false);
  restricted.setAllowedMinimum(20);
  restricted.setAllowedMaximum(80);
  restricted.setRangeRestricted(true);
  locked.setValue(30, true, false, false);
  locked.lockInput();
  Gui::Slider vertical(mWindow.get(), 1, false);
  vertical.setPosition(400, 50, true);
  vertical.resize(21, 200);
  vertical.setValue(50, true, false, false);

  const Picture image = skin("SliderImage");
  const Picture shot = screenshot();
  // One column stands for the whole stretch between the caps, since the track looks the same along
  // its length.
  const auto middle = [&](int, int j) { return over(image.at(10, j), kWhite, kBackdrop); };
  expectBlock(shot, 20, 50, image, 0, 0, 6, 8, kWhite, flat, "left cap");
  expectBlock(shot, 314, 50, image, 34, 0, 6, 8, kWhite, flat, "right cap");
  // 300 pixels over 0 .. 99: value 50 at 148, the handle from 145, at half opacity.
  const auto underHandle = [&](int, int j) { return j + 3 < 8 ? middle(0, j + 3) : kBackdrop; };
  // The handle starts 3 rows below the top of the 8 row track, so its rows 0 to 4 blend over the
  // track and rows 5 to 11 over the backdrop. The position fits (300 - 6) * 50 / 99 = 148 rounded
  // down, less 3.
  expectBlock(shot, 20 + 145, 53, image, 40, 0, 12, 12, kHalf, underHandle, "handle");
  // Outside [20, 80] the track is shaded; the handle at 90 is red.
  expectBlock(shot, 40, 80, image, 10, 0, 1, 8, Rgba{0.4, 0.4, 0.4, 0.5}, middle, "shaded track");
  // Offset 180 stands for a value of about 60, inside the limits, while the shaded check at offset
  // 20 stands for about 7.
  expectBlock(shot, 200, 80, image, 10, 0, 1, 8, kWhite, flat, "allowed track");
  // The same sum for 90 gives 294 * 90 / 99 = 267 rounded down, less 3 = 264.
  expectBlock(shot, 20 + 264, 83, image, 40, 0, 12, 12, Rgba{1, 0.5, 0.5, 0.5},
              [&](int i, int j) {
                // Three layers lie under the red handle: the backdrop, the normal track, and the
                // shade drawn with the same texels at half opacity.
                return j + 3 < 8 ? over(image.at(10, j + 3), Rgba{0.4, 0.4, 0.4, 0.5}, middle(i, j + 3)) : kBackdrop;
              },
              "red handle");
  // A locked slider draws everything at half opacity.
  expectBlock(shot, 20, 110, image, 0, 0, 6, 8, kHalf, flat, "locked left cap");
  // A vertical slider is the strip turned a quarter anticlockwise, its start
  // at the bottom: 200 pixels over 0 .. 99 put 50 at 97, the handle from 94.
  const auto upwards = [](int i, int j) { return std::make_pair(j, 199 - i); };
  expectBlock(shot, 400, 50, image, 0, 0, 6, 8, kWhite, flat, "vertical start cap", upwards);
  // The block covers the top 6 rows of the slider, and 5 - i puts the last column of the cap on
  // the topmost one.
  expectBlock(shot, 400, 50, image, 34, 0, 6, 8, kWhite, flat, "vertical end cap",
              [](int i, int j) { return std::make_pair(j, 5 - i); });
  // Counted from the bottom the handle covers 94 to 105. Counted from the top it starts at 199 -
  // 105 = 94, so the same number serves in both directions.
  expectBlock(shot, 403, 50 + 94, image, 40, 0, 12, 12, kHalf, underHandle, "vertical handle",
              [](int i, int j) { return std::make_pair(j, 11 - i); });
}

TEST_F(WidgetSkinTest, AColourWheelShowsItsHalfAndThePickerOnThePoint) {
  GuiTest::Backdrop backdrop(mWindow.get());
  backdrop.resize(kWidth, kHeight);
  Gui::ColorWheel enabled(mWindow.get(), 1.0, false);
  Gui::ColorWheel disabled(mWindow.get(), 1.0, false);
  enabled.setPosition(20, 150, true);
  disabled.setPosition(180, 150, true);
  enabled.adjustSize();
  disabled.adjustSize();
  enabled.setValue(Gui::Xy<double>(0.5, -0.25), true);
  // Both wheels get the same point, so a picker missing from the second one can only come from its
  // being disabled.
  disabled.setValue(Gui::Xy<double>(0.5, -0.25), true);
  disabled.setEnabled(false);

  const Picture wheel = skin("ColorWheelImage");
  const Picture picker = skin("ColorWheelPickerImage");
  const Picture shot = screenshot();
  expectBlock(shot, 20 + 52, 150 + 52, wheel, 52, 52, 20, 20, kWhite, flat, "wheel centre");
  // The skin holds the disabled wheel to the right of the enabled one, 124 columns further on.
  expectBlock(shot, 180 + 52, 150 + 52, wheel, 124 + 52, 52, 20, 20, kWhite, flat, "disabled wheel centre");
  // The picker's (9, 10) lies on the point: 31 pixels right of and 15 above the centre.
  const auto wheelBelow = [&](int i, int j) { return over(wheel.at(84 + i, 37 + j), kWhite, kBackdrop); };
  // The wheel's centre is at 62, so the point is at 62 + 31 = 93 across and 62 - 15 = 47 down.
  // Taking off the picker's (9, 10) gives 84 and 37.
  expectBlock(shot, 20 + 84, 150 + 37, picker, 0, 0, 19, 20, kWhite, wheelBelow, "picker");
  // No picker on the disabled wheel.
  expectBlock(shot, 180 + 84, 150 + 37, wheel, 124 + 84, 37, 19, 20, kWhite, flat, "disabled without picker");
}

}  // namespace
