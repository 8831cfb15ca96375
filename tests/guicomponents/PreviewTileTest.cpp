/*
 * Checks the preview tile of a clip or look: the rows of text it builds from a header or a
 * metadata map, what it draws, and the frame requests it posts while being scrubbed. Most tests
 * hand the answer to the tile directly, with a small generated picture, and then read its rows or
 * the pixels of a rendered window. Drawing goes through a row widget that records what the tile's
 * draw call returns. The thumbnail is made during a draw, so tests that need its size or scrub
 * over it render first. One test runs the real preview thread from request to picture.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DpxPreviewThread.h"
#include "gui/Font.h"
#include "gui/KovaResource.h"
#include "gui/Png.h"
#include "guicomponents/ImagePreviewElement.h"
#include "metadata/KovaRawHeader.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/gui/WidgetFixture.h"

using GuiComponents::ImagePreviewElement;
using GuiComponents::ImagePreviewThread;

namespace {

// The tile with its rows in view.
class ExposedTile : public ImagePreviewElement {
 public:
  using ImagePreviewElement::ImagePreviewElement;
  std::vector<std::string> shownTitles() { return titles; }
  std::vector<std::string> shownValues() { return values; }
  int widthOfTitles() const { return titleWidth; }
  int widthOfValues() const { return valueWidth; }
  // Empty as long as the tile holds no error.
  std::string errorText() const { return error.isError ? error.message : ""; }
  Gui::Png* icon() const { return clipIcon; }
  bool hasHeader() const { return header != nullptr; }
  // Returns 0 while no thumbnail exists, so tests can ask for the size before the first draw and
  // after a reset.
  int thumbnailWidth() const { return thumbnail.isCreated() ? thumbnail.getWidth() : 0; }
  int thumbnailHeight() const { return thumbnail.isCreated() ? thumbnail.getHeight() : 0; }
};

// Draws one tile in a 100-pixel row of its width, as a browser item does.
class TileRow : public Gui::Object {
 public:
  TileRow(Gui::Object* parent, ImagePreviewElement* tile) : Gui::Object(parent, -1), tile(tile) {}
  // The result is the width taken up by thumbnail and rows, or 0 when the tile shows a message or
  // nothing.
  void drawEvent() override { drawn = tile->draw(indent, 0, mWidth, mHeight, selected); }

  ImagePreviewElement* tile;
  int indent = 0;
  bool selected = false;
  // Stays -1 until the first draw, which sets it apart from a draw that returned 0.
  int drawn = -1;
};

// Builds a header with just the fields that the rows show. The rate is in thousandths of a frame
// per second (23976 reads "23.976 FPS"), and the timecode has one decimal digit in each hex digit,
// so 0x10203004 reads "10:20:30:04".
KovaRawHeader headerWith(uint32_t fps, uint32_t exposure, uint32_t kelvin, uint32_t timecode) {
  KovaRawHeader header;
  KovaRawMeta::KovaFileHeaderV3& fields = header.fileHeader();
  fields.setU32(420, fps);
  fields.setU32(116, exposure);
  fields.setU32(92, kelvin);
  fields.setU32(424, timecode);
  return header;
}

class PreviewTileTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    // The base fixture may have skipped the test; nothing below should run then.
    if (IsSkipped()) return;
    folder = std::make_unique<TestSupport::TemporaryFolder>("lumora-preview-tile");
    thread = std::make_unique<PreviewTest::DpxPreviewThread>(mWindow.get());
    // Wide enough for a 900-pixel row starting at x = 20, and high enough for four rows of 100
    // pixels from y = 20.
    mWindow->resize(960, 440);
    // The new size need not be in force when resize returns, and the backdrop below takes its size
    // from the window.
    ASSERT_TRUE(pumpUntil([this] { return mWindow->getWidth() == 960 && mWindow->getHeight() == 440; }));
    backdrop = std::make_unique<GuiTest::Backdrop>(mWindow.get());
    backdrop->resize(mWindow->getWidth(), mWindow->getHeight());
  }
  void TearDown() override {
    // The rows point at tiles and are children of the backdrop, and the tiles were given the
    // thread, so each goes before what it refers to. The pointers are still empty after a skipped
    // set-up, where this does nothing.
    rows.clear();
    tiles.clear();
    backdrop.reset();
    thread.reset();
    folder.reset();
    GuiTest::WidgetTest::TearDown();
  }
  ExposedTile& tile(bool isLook = false) {
    // Tiles are held by pointer, so the returned reference stays valid when later calls make the
    // vector grow.
    tiles.push_back(std::make_unique<ExposedTile>(mWindow.get(), thread.get(), isLook));
    return *tiles.back();
  }
  // Places a row 100 pixels high at x = 20 of the window. The row keeps a plain pointer to the
  // tile, which the fixture has to keep alive as long.
  TileRow& row(ImagePreviewElement& shown, int top, int width = 900) {
    rows.push_back(std::make_unique<TileRow>(backdrop.get(), &shown));
    rows.back()->setPosition(20, top, true);
    rows.back()->resize(width, 100);
    return *rows.back();
  }
  // A 16 x 8 RGB16 picture: a white top row over the colour.
  sefra::Texture picture(int red, int green, int blue) {
    std::vector<unsigned short> texels;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x)
        for (int value : {red, green, blue}) texels.push_back(static_cast<unsigned short>(y == 0 ? 65535 : value));
    sefra::Texture texture(mWindow->getGpu());
    EXPECT_FALSE(texture.create(16, 8, 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                                GL_CLAMP_TO_EDGE)
                     .isError);
    EXPECT_FALSE(texture.upload(texels.data()).isError);
    return texture;
  }
  int fontSize() { return resources().mFont10->getSize(); }
  int textWidth(const std::string& text) { return resources().mFont10->getTextWidth(text); }
  // Posts to the thread without serving: the queued frame requests' indexes.
  std::vector<int> queuedFrames() {
    std::vector<int> frames;
    thread->removeMessagesIf([&frames](Gui::Thread::Message* message) {
      if (message->mType == ImagePreviewThread::FrameRequest)
        frames.push_back(static_cast<ImagePreviewThread::QueueElement*>(message)->frameIndex);
      // Answering false leaves each message in the queue, so the call serves to look at them
      // without taking any.
      return false;
    });
    return frames;
  }

  std::unique_ptr<TestSupport::TemporaryFolder> folder;
  std::unique_ptr<PreviewTest::DpxPreviewThread> thread;
  std::unique_ptr<GuiTest::Backdrop> backdrop;
  std::vector<std::unique_ptr<ExposedTile>> tiles;
  std::vector<std::unique_ptr<TileRow>> rows;
};

}  // namespace

TEST_F(PreviewTileTest, HeaderRowsOfAClip) {
  struct Case {
    uint32_t fps;
    int frames;
    const char* frameRate;
    const char* duration;
  };
  // The expected durations fit a last field that counts 24ths of a second, rounded down. One frame
  // at 25 FPS is 0.96 of a 24th and gives 00, one at 23.976 FPS is 1.001 and gives 01, and 100
  // frames at 50 FPS are two seconds. A rate of 0 gives a duration of zero.
  const Case cases[] = {
      {23976, 1, "23.976 FPS", "00:00:00:01"},
      {25000, 1, "25 FPS", "00:00:00:00"},
      {24000, 48, "24 FPS", "00:00:02:00"},
      {50000, 100, "50 FPS", "00:00:02:00"},
      {0, 10, "0 FPS", "00:00:00:00"},
      // A rate of a thousandth: longer than any timecode, shown as the longest.
      {1, 2000000000, "0.001 FPS", "99:59:59:23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameRate);
    ExposedTile& clip = tile();
    clip.setPreview("/shots/A001_C002.kov", -1, c.frames, picture(1000, 2000, 3000),
                    headerWith(c.fps, 800, 5600, 0x10203004));
    EXPECT_TRUE(clip.isReady());
    EXPECT_EQ(clip.shownTitles(), std::vector<std::string>({"Clip Name", "Framerate", "Exposure Index",
                                                            "White Balance", "Duration", "Timecode IN"}));
    EXPECT_EQ(clip.shownValues(), std::vector<std::string>({"A001_C002.kov", c.frameRate, "800 ASA", "5600 K",
                                                            c.duration, "10:20:30:04"}));
    // The title column is as wide as its widest title.
    EXPECT_EQ(clip.widthOfTitles(), textWidth("Exposure Index"));
    EXPECT_EQ(clip.icon(), resources().mKovarawClip);
  }
}

TEST_F(PreviewTileTest, ClipIconFollowsTheSuffix) {
  struct Case {
    const char* path;
    bool raw;
  };
  // Upper and lower case count the same. "ov" and the empty path are shorter than the suffix and
  // must simply not match.
  const Case cases[] = {{"/s/a.kov", true}, {"/s/a.KOV", true}, {"/s/a.dpx", false}, {"ov", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ExposedTile& clip = tile();
    clip.setPreview(c.path, -1, 1, picture(0, 0, 0), KovaRawHeader());
    EXPECT_EQ(clip.icon(), c.raw ? resources().mKovarawClip : nullptr);
    // Without a '/' rfind returns npos, and adding 1 wraps to 0, so the whole path is expected as
    // the name.
    EXPECT_EQ(clip.shownValues().at(0), std::string(c.path).substr(std::string(c.path).rfind('/') + 1));
  }
  // An MXF clip that cannot be opened: its error reaches the tile through the
  // thread, and the tile keeps what it had.
  std::ofstream(folder->file("broken.mxf")) << "not an mxf";
  ExposedTile& broken = tile();
  // The error arrives as an exception from setPreview itself, before the tile counts as ready.
  EXPECT_THROW(broken.setPreview(folder->file("broken.mxf"), -1, 1, picture(0, 0, 0), KovaRawHeader()),
               ErrorValue);
  EXPECT_FALSE(broken.isReady());
}

TEST_F(PreviewTileTest, LookTilesShowOneRow) {
  ExposedTile& look = tile(true);
  // The header carries exposure and white balance, yet a look tile shows just its file name.
  look.setPreview("/looks/Night.kvl", -1, 1, picture(0, 0, 0), headerWith(24000, 800, 5600, 0));
  EXPECT_EQ(look.shownTitles(), std::vector<std::string>({"Look"}));
  EXPECT_EQ(look.shownValues(), std::vector<std::string>({"Night.kvl"}));
  EXPECT_EQ(look.icon(), nullptr);
  // Neither the suffix "-a" nor the look name from the metadata reaches the row: the value is the
  // file name again.
  look.previewReady("/looks/Day.kvl", -1, 1, picture(0, 0, 0), {}, {"-a"}, KovaRawHeader(),
                    {{"com.kova.camera.look.name", "Day"}});
  EXPECT_EQ(look.shownTitles(), std::vector<std::string>({"Look"}));
  EXPECT_EQ(look.shownValues(), std::vector<std::string>({"Day.kvl"}));
}

TEST_F(PreviewTileTest, MetadataMapRows) {
  using Map = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Map metadata;
    std::vector<std::string> suffixes;
    std::vector<std::string> values;
  };
  // The look's name wins over the active look file, and the first suffix is appended to it:
  // "Night" becomes "Night (in camera)". A look called "none" gets no suffix, and a missing or
  // empty value reads "none".
  const Case cases[] = {
      {"full",
       {{"com.kova.camera.look.name", "Night"},
        {"com.kova.camera.LookFileActive", "Other"},
        {"com.kova.camera.ExposureIndexAsa", "1600"},
        {"com.kova.camera.WhiteBalanceKelvin", "3200"}},
       {" (in camera)"},
       {"c.mxf", "Night (in camera)", "1600 ASA", "3200 K"}},
      {"active look, no suffix", {{"com.kova.camera.LookFileActive", "Other"}}, {}, {"c.mxf", "Other", "none", "none"}},
      {"look none", {{"com.kova.camera.look.name", "none"}}, {" (x)"}, {"c.mxf", "none", "none", "none"}},
      {"empty values",
       {{"com.kova.camera.ExposureIndexAsa", ""}, {"com.kova.camera.WhiteBalanceKelvin", ""}},
       {},
       {"c.mxf", "none", "none", "none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExposedTile& clip = tile();
    clip.previewReady("/clips/c.mxf", 0, 1, picture(0, 0, 0), {}, c.suffixes, KovaRawHeader(), c.metadata);
    EXPECT_EQ(clip.shownTitles(),
              std::vector<std::string>({"Clip Name", "Look", "Exposure Index", "White Balance"}));
    EXPECT_EQ(clip.shownValues(), c.values);
    // Even a default-made header is kept by the tile.
    EXPECT_TRUE(clip.hasHeader());
  }
  // Extra titles have no value of their own; the value column is widened
  // by the look suffix of the same index, and a missing one counts as empty.
  ExposedTile& extra = tile();
  extra.previewReady("/clips/c.mxf", 0, 1, picture(0, 0, 0), {"Lens", "A much longer extra title"},
                     {"", "a long look suffix of some width"}, KovaRawHeader(), {});
  // Four standard titles plus the two extra ones make six, while the values stay at the standard
  // four.
  EXPECT_EQ(extra.shownTitles().size(), 6u);
  EXPECT_EQ(extra.shownValues().size(), 4u);
  EXPECT_EQ(extra.widthOfTitles(), textWidth("A much longer extra title"));
  EXPECT_EQ(extra.widthOfValues(), textWidth("a long look suffix of some width"));
  ExposedTile& fewSuffixes = tile();
  // Two extra titles with no suffixes at all: looking up a suffix for them must not run past the
  // empty list.
  fewSuffixes.previewReady("/clips/c.mxf", 0, 1, picture(0, 0, 0), {"Lens", "Filter"}, {}, KovaRawHeader(), {});
  EXPECT_EQ(fewSuffixes.shownTitles().size(), 6u);
}

TEST_F(PreviewTileTest, GivenTitlesAndValues) {
  ExposedTile& clip = tile();
  clip.setPreview("/s/a.kov", -1, 1, picture(0, 0, 0), headerWith(24000, 800, 5600, 0));
  // Remembered because the next call brings titles and values but should leave the icon as it is.
  Gui::Png* icon = clip.icon();
  clip.setPreviewWithInfo("/s/b.kov", 3, 10, picture(0, 0, 0), {"Camera", "Lens"}, {"A", "32 mm"});
  // The file name row is put in front of the titles given.
  EXPECT_EQ(clip.shownTitles(), std::vector<std::string>({"Clip Name", "Camera", "Lens"}));
  EXPECT_EQ(clip.shownValues(), std::vector<std::string>({"b.kov", "A", "32 mm"}));
  EXPECT_EQ(clip.icon(), icon);
  EXPECT_EQ(clip.errorText(), "");

  // Two titles against one value: the tile reports an error and drops its titles, but still counts
  // as answered and keeps its earlier header.
  clip.setPreviewWithInfo("/s/c.kov", 0, 1, picture(0, 0, 0), {"Camera", "Lens"}, {"A"});
  EXPECT_EQ(clip.errorText(), "Error assigning Meta Data. Titles and values must be vectors of the same size.");
  EXPECT_TRUE(clip.shownTitles().empty());
  EXPECT_TRUE(clip.isReady());
  EXPECT_TRUE(clip.hasHeader());
}

// The thumbnail is the answer scaled to 90 pixels high with its top row at
// the top; the rows sit to its right, titles only where there is room.
TEST_F(PreviewTileTest, DrawsThumbnailAndRows) {
  ExposedTile& clip = tile();
  clip.setPreview("/s/A001.kov", -1, 1, picture(65535, 0, 0), headerWith(24000, 800, 5600, 0));
  TileRow& wide = row(clip, 100);
  GuiTest::Screen screen = render();
  // The picture is 16 x 8, so a height of 90 gives a width of 180.
  ASSERT_EQ(clip.thumbnailWidth(), 180);
  ASSERT_EQ(clip.thumbnailHeight(), 90);
  // The row starts at (20, 100) and is 100 high; a thumbnail of 90 centred in it leaves 5 pixels
  // above.
  const int left = 20, top = 105;
  // The white top row is 90 / 8 pixels high; below it the picture is red.
  for (int y : {top + 1, top + 10}) EXPECT_EQ(screen.at(left + 90, y, 1), 255) << y;
  // One picture row covers 11.25 pixels, so 13 is safely below the white one, and 89 is the
  // thumbnail's last row.
  for (int y : {top + 13, top + 89}) {
    EXPECT_EQ(screen.at(left + 90, y, 0), 255) << y;
    EXPECT_EQ(screen.at(left + 90, y, 1), 0) << y;
  }
  EXPECT_EQ(screen.at(left + 179, top + 50, 0), 255);
  // The thumbnail's columns run from 0 to 179, so column 180 already shows the backdrop.
  EXPECT_EQ(screen.at(left + 180, top + 50, 0), GuiTest::kBackdropGrey);
  EXPECT_EQ(screen.at(left + 90, top - 1, 0), GuiTest::kBackdropGrey);
  EXPECT_EQ(screen.at(left + 90, top + 90, 0), GuiTest::kBackdropGrey);
  // From the left: the thumbnail, a gap of 28, the title column, a gap of 14, then the values.
  const int valueX = 180 + 28 + clip.widthOfTitles() + 14;
  EXPECT_EQ(wide.drawn, valueX + clip.widthOfValues());
  EXPECT_EQ(clip.getWidth(), wide.drawn);
  // Titles are right-aligned to the title column, values start after it.
  EXPECT_TRUE(screen.hasInk(left + 208, top, left + valueX - 14, top + 90));
  EXPECT_TRUE(screen.hasInk(left + valueX, top, left + valueX + clip.widthOfValues(), top + 90));

  // Too little room: only the values, starting 28 pixels right of the thumbnail.
  wide.resize(180 + 28 + clip.widthOfTitles() + 14 + clip.widthOfValues(), 100);
  screen = render();
  // The row is now exactly as wide as the full layout. That equality already counts as too little
  // room, so the titles go.
  EXPECT_EQ(wide.drawn, 180 + 28 + clip.widthOfValues());
  // The clip icon follows the widest value; nothing is drawn beyond it.
  ASSERT_NE(clip.icon(), nullptr);
  // The icon starts 10 pixels after the value column, which itself starts at 180 + 28 = 208.
  const int iconX = left + 208 + clip.widthOfValues() + 10;
  EXPECT_TRUE(screen.hasInk(iconX, top, iconX + clip.icon()->getWidth(), top + 90));
  EXPECT_FALSE(screen.hasInk(iconX + clip.icon()->getWidth() + 1, top, left + 800, top + 90));
  EXPECT_TRUE(screen.hasInk(left + 208, top, left + 208 + clip.widthOfValues(), top + 90));

  // Selected: an outline in the highlight colour around the thumbnail.
  wide.selected = true;
  screen = render();
  // This pixel was backdrop grey before the selection, so the outline lies outside the thumbnail.
  EXPECT_EQ(screen.at(left + 90, top - 1, 2), 242);
  EXPECT_EQ(screen.at(left + 90, top + 91, 1), 151);
  // The thumbnail's own left edge is still red: the outline does not cover it.
  EXPECT_EQ(screen.at(left, top + 50, 0), 255);
}

TEST_F(PreviewTileTest, ErrorsReplaceTheTileUntilTheNextAnswer) {
  ExposedTile& clip = tile();
  clip.setPreview("/s/A001.kov", -1, 1, picture(65535, 0, 0), headerWith(24000, 800, 5600, 0));
  TileRow& shown = row(clip, 100);
  render();
  ErrorValue failure("The frame could not be decoded.");
  failure.append("Thumbnail generation failed.");
  clip.setError(failure);
  GuiTest::Screen screen = render();
  EXPECT_EQ(shown.drawn, 0);
  // The width reported is that of the longest line, here the indented cause, although the draw
  // itself returned 0.
  EXPECT_EQ(clip.getWidth(), textWidth("  - The frame could not be decoded."));
  // The rows from before the error are kept, just not drawn.
  EXPECT_EQ(clip.shownTitles().size(), 6u);
  // No thumbnail; two lines of text around the row's middle.
  EXPECT_NE(screen.at(20 + 150, 105 + 50, 0), 255);
  // Lines of a message are one and a half font sizes apart.
  const int step = fontSize() * 3 / 2;
  EXPECT_TRUE(screen.hasInk(20, 100 + 50 - step, 20 + 300, 100 + 50));
  EXPECT_TRUE(screen.hasInk(20, 100 + 50, 20 + 300, 100 + 50 + step));

  // A green picture instead of the red one, so that the check below can tell the new thumbnail
  // from the old.
  clip.setPreview("/s/A001.kov", -1, 1, picture(0, 65535, 0), headerWith(24000, 800, 5600, 0));
  screen = render();
  EXPECT_EQ(clip.errorText(), "");
  EXPECT_GT(shown.drawn, 180);
  EXPECT_EQ(screen.at(20 + 90, 105 + 50, 1), 255);
}

// An error longer than the row is broken at blanks into more lines, all of
// them inside the row.
TEST_F(PreviewTileTest, ALongErrorWrapsInsideTheRow) {
  ExposedTile& clip = tile();
  const int width = 160;
  row(clip, 100, width);
  ErrorValue failure("The picture track of this clip names a codec that the program does not decode.");
  failure.append("Thumbnail generation failed.");
  clip.setError(failure);
  const GuiTest::Screen screen = render();
  // A precondition of the test: if the font made this line fit, nothing would have to wrap.
  ASSERT_GT(textWidth("  - The picture track of this clip names a codec that the program does not decode."), width);
  EXPECT_TRUE(screen.hasInk(20, 100, 20 + width, 200));
  // Two pixels of tolerance at the right edge, then no ink over the rest of the former full width.
  EXPECT_FALSE(screen.hasInk(20 + width + 2, 100, 20 + 900, 200));
  // Four or more lines around the middle, not two.
  const int step = fontSize() * 3 / 2;
  // Two lines reach one step above and below the middle at y = 150. Ink in the second step on both
  // sides therefore needs at least four.
  EXPECT_TRUE(screen.hasInk(20, 150 - 2 * step, 20 + width, 150 - step));
  EXPECT_TRUE(screen.hasInk(20, 150 + step, 20 + width, 150 + 2 * step));
}

// Tiles without rows show the file name; a titled row without a value "---".
TEST_F(PreviewTileTest, FileNameAndMissingValues) {
  ExposedTile& fresh = tile();
  TileRow& freshRow = row(fresh, 100);
  GuiTest::Screen screen = render();
  // No preview was ever set, so there is neither a path nor rows, and the draw leaves the row
  // blank.
  EXPECT_EQ(freshRow.drawn, 0);
  EXPECT_EQ(fresh.getWidth(), 0);
  EXPECT_FALSE(screen.hasInk(20, 100, 900, 200));

  ExposedTile& withExtra = tile();
  withExtra.previewReady("/clips/c.mxf", 0, 1, picture(0, 0, 65535), {"Lens"}, {""}, KovaRawHeader(), {});
  TileRow& extraRow = row(withExtra, 220);
  screen = render();
  const int rowStep = fontSize() + 4;
  // The thumbnail's top is 220 + 5. The four standard rows and "Lens" make five, centred in its
  // height of 90; with a step of 14, for example, they take 70 and start 10 + 2 pixels below the
  // top.
  const int firstRow = 225 + 2 + (90 - rowStep * 5) / 2;
  const int valueX = 20 + 208 + withExtra.widthOfTitles() + 14;
  const int dashes = resources().mFont10Italic->getTextWidth("---");
  // "Lens" is the fifth row, four steps down, and its dashes are set in the italic font.
  EXPECT_TRUE(screen.hasInk(valueX, firstRow + 4 * rowStep, valueX + dashes, firstRow + 5 * rowStep));
  EXPECT_FALSE(screen.hasInk(valueX + dashes + 2, firstRow + 4 * rowStep, valueX + 400, firstRow + 5 * rowStep));
  // The row reports widths from its own left edge, while valueX is a window position, hence the 20
  // taken off.
  EXPECT_EQ(extraRow.drawn, valueX - 20 + withExtra.widthOfValues());
}

TEST_F(PreviewTileTest, ScrubRequestsTheFrameUnderThePointer) {
  ExposedTile& clip = tile();
  clip.requestPreview("/s/a_[0001-0011].dpx");
  clip.setPreview("/s/a_[0001-0011].dpx", 5, 11, picture(0, 0, 0), headerWith(24000, 800, 5600, 0));
  // No thumbnail drawn yet: nothing to walk through.
  clip.scrub(90, 0);
  // The thread is not started in this test, so a posted request would still be in its queue.
  EXPECT_TRUE(queuedFrames().empty());
  row(clip, 100);
  render();
  ASSERT_EQ(clip.thumbnailWidth(), 180);
  struct Case {
    int x;
    int frame;
  };
  // The index is x * (frames - 1) / 180 rounded down, held within 0 to 10. So 179 gives 9.94 and
  // frame 9, and the last frame needs x = 180 or more; 35 gives 1.94 and frame 1.
  const Case cases[] = {{90, 5}, {-30, 0}, {0, 0}, {179, 9}, {180, 10}, {900, 10}, {35, 1}};
  for (const Case& c : cases) {
    clip.scrub(c.x, 50);
    // One entry, although earlier positions asked too: a newer request takes the place of the
    // queued one.
    EXPECT_EQ(queuedFrames(), std::vector<int>({c.frame})) << c.x;
  }
  // The same index again posts nothing: the queued request stays the last.
  thread->removeMessages(ImagePreviewThread::FrameRequest);
  // 34 gives 1.88, again frame 1 as for the last case above. 36 gives exactly 2, a new index.
  clip.scrub(34, 0);
  EXPECT_TRUE(queuedFrames().empty());
  clip.scrub(36, 0);
  EXPECT_EQ(queuedFrames(), std::vector<int>({2}));
  thread->removeMessages(ImagePreviewThread::FrameRequest);

  ExposedTile& still = tile();
  // A preview of a single frame has no other frame to offer, even with its thumbnail drawn.
  still.setPreview("/s/still.dpx", -1, 1, picture(0, 0, 0), KovaRawHeader());
  row(still, 220);
  render();
  still.scrub(90, 0);
  EXPECT_TRUE(queuedFrames().empty());
}

// A reset tile drops its thumbnail at the next draw and asks again; values,
// widths and error stay until the next answer.
TEST_F(PreviewTileTest, ResetDropsThumbnailAndRequest) {
  ExposedTile& clip = tile();
  clip.requestPreview("/s/A001.kov");
  clip.setPreview("/s/A001.kov", -1, 1, picture(65535, 0, 0), headerWith(24000, 800, 5600, 0));
  row(clip, 100);
  render();
  clip.reset();
  EXPECT_FALSE(clip.isRequested());
  EXPECT_FALSE(clip.isReady());
  // The titles go at once, while the thumbnail lasts until the render below.
  EXPECT_TRUE(clip.shownTitles().empty());
  EXPECT_EQ(clip.shownValues().size(), 6u);
  const GuiTest::Screen screen = render();
  EXPECT_EQ(clip.thumbnailWidth(), 0);
  // The six values are still stored, but nothing of them is drawn.
  EXPECT_FALSE(screen.hasInk(20, 100, 900, 200));
}

// Through the real thread: the tile asks, reads "Generating Preview ..."
// while served, then shows the middle frame; scrubbing to the right end
// shows the last frame.
TEST_F(PreviewTileTest, ThumbnailsComeFromThePreviewThread) {
  PreviewTest::writeFrames(folder->path(), "shot", 10);
  ExposedTile& clip = tile();
  TileRow& shown = row(clip, 100);
  // Closed before the thread starts, so the first request is held while being served and the
  // waiting text can be rendered without a race.
  thread->closeGate();
  thread->start();
  clip.requestPreview(folder->path() + "/shot_[0001-0010].dpx");
  // The thread has taken up the request once this returns, which is the state the busy text
  // belongs to.
  ASSERT_TRUE(thread->waitForCalls(1));
  GuiTest::Screen screen = render();
  EXPECT_EQ(shown.drawn, 0);
  EXPECT_EQ(clip.getWidth(), textWidth("Generating Preview ..."));
  EXPECT_TRUE(screen.hasInk(20, 100, 20 + clip.getWidth(), 200));
  thread->openGate();
  ASSERT_TRUE(pumpUntil([&] { return clip.isReady() && !clip.isBusy(); }));
  screen = render();
  // Multiplying by 257 widens an 8-bit level to 16 bits (255 becomes 65535). Index 4, counted from
  // 0, is the middle of ten frames.
  EXPECT_EQ(PreviewTest::frameOfRed(screen.at(20 + 90, 150, 0) * 257), 4);
  EXPECT_EQ(clip.shownValues().at(0), "shot_[0001-0010].dpx");
  EXPECT_EQ(clip.shownValues().at(4), "00:00:00:10");

  // Far beyond the right end, so the index is held at 9, which is the file numbered 0010.
  clip.scrub(1000, 50);
  ASSERT_TRUE(thread->waitForCalls(2));
  // The second call having begun does not mean that its answer has arrived, so events are pumped
  // until no request is outstanding.
  ASSERT_TRUE(pumpUntil([&] { return !clip.isBusy() && clip.outstanding.load() == 0; }));
  screen = render();
  EXPECT_EQ(PreviewTest::frameOfRed(screen.at(20 + 90, 150, 0) * 257), 9);
  EXPECT_EQ(thread->calls().back().framePath, folder->path() + "/shot_0010.dpx");
}

// A few tiles as the browser shows them, kept as a picture with
// LUMORA_SCREENSHOT_DIR set.
TEST_F(PreviewTileTest, Screenshot) {
  ExposedTile& clip = tile();
  clip.setPreview("/shots/A001_C002_0412.kov", -1, 240, picture(40000, 22000, 12000),
                  headerWith(23976, 800, 5600, 0x01000000));
  ExposedTile& mapped = tile();
  mapped.previewReady("/shots/B003_C001.mxf", 0, 1, picture(9000, 30000, 38000), {}, {" (in camera)"}, KovaRawHeader(),
                      {{"com.kova.camera.look.name", "Night"}, {"com.kova.camera.ExposureIndexAsa", "1600"}});
  ExposedTile& look = tile(true);
  look.setPreview("/looks/Warm.kvl", -1, 1, picture(50000, 42000, 30000), KovaRawHeader());
  ExposedTile& failed = tile();
  ErrorValue failure("Preview image is invalid.");
  failure.append("Thumbnail generation failed.");
  failed.setError(failure);
  row(clip, 20);
  row(mapped, 120).selected = true;
  row(look, 220);
  row(failed, 320);
  const GuiTest::Screen screen = render();
  // Runs with or without the variable set, so the drawing itself is exercised each time.
  EXPECT_TRUE(screen.hasInk(20, 20, 900, 420));
  const char* keep = std::getenv("LUMORA_SCREENSHOT_DIR");
  if (!keep) return;
  const std::string ppm = folder->file("tiles.ppm");
  {
    // The stream's own scope closes the file, so that all bytes are written before the converter
    // reads it.
    std::ofstream out(ppm, std::ios::binary);
    // A binary PPM: a short text header, then three bytes for each pixel.
    out << "P6\n" << screen.width << " " << screen.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(screen.rgb.data()), static_cast<std::streamsize>(screen.rgb.size()));
  }
  EXPECT_EQ(TestSupport::runProgram({"convert", ppm, std::string(keep) + "/preview-tiles.png"}), 0);
}
