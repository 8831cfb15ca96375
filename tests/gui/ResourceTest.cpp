/*
 * Checks the images and fonts built into the program against the text table they are built from.
 * table() parses that file afresh, and the tests look up each row by name in the window, comparing
 * type, argument and, for images, the PNG header bytes. The fixed totals catch rows that go
 * missing from the table itself. A last test loads the resources twice to see that nothing from
 * the first load is left behind.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GlObjectFixture.h"
#include "gui/Font.h"
#include "gui/Png.h"
#include "gui/ResourceEntry.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/gui/DesktopFixture.h"
#include "support/gui/KovaWindow.h"

namespace {

// A row is either a font or an image: a font has points and leaves width and height 0, an image
// has its size and leaves points 0.
struct TableRow {
  std::string name;
  bool font;
  int width;
  int height;
  int points;
};

// The resource table as the build reads it.
std::vector<TableRow> table() {
  std::ifstream file(std::string(LUMORA_SOURCE_DIR) + "/resources/gui/table.txt");
  std::vector<TableRow> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    TableRow row{};
    std::string size;
    fields >> row.name >> size;
    row.font = size == "font";
    if (row.font) {
      fields >> row.points;
    } else {
      // An image's second field is its size, so "100x26" gives width 100 and height 26. Text that
      // is not a number makes std::stoi throw.
      row.width = std::stoi(size.substr(0, size.find('x')));
      row.height = std::stoi(size.substr(size.find('x') + 1));
    }
    rows.push_back(row);
  }
  return rows;
}

using Window = GuiTest::WithKovaResources<GuiTest::DesktopWindow>;

class ResourceTest : public GuiTest::GlObjectTest {
 protected:
  void SetUp() override {
    GuiTest::GlObjectTest::SetUp();
    // A skip in the base SetUp returns from that function only, so it has to be checked here
    // before the application is used.
    if (IsSkipped()) return;
    mWindow = std::make_unique<Window>(mApplication.get());
  }
  void TearDown() override {
    // The window was built on the application, so it goes before the base class tears down.
    mWindow.reset();
    GuiTest::GlObjectTest::TearDown();
  }

  std::unique_ptr<Window> mWindow;
};

TEST_F(ResourceTest, InitGuiLoadsEveryEntryOfTheTable) {
  mWindow->initGui();
  const std::vector<TableRow> rows = table();
  // A table that cannot be opened yields no rows, and without this check the loop below would pass
  // without testing anything.
  ASSERT_EQ(rows.size(), 235u);
  int images = 0;
  for (const TableRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Gui::ResourceEntry* entry = mWindow->findResource(row.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, row.name);
    EXPECT_EQ(entry->type, row.font ? "Gui::Font" : "Gui::Png");
    EXPECT_GT(entry->size, 0u);
    if (row.font) {
      EXPECT_EQ(entry->argument, std::to_string(row.points));
      continue;
    }
    EXPECT_EQ(entry->argument, "");
    ++images;
  }
  // The other 9 of the 235 rows are fonts.
  EXPECT_EQ(images, 226);
  EXPECT_EQ(mWindow->findResource("NoSuchImage"), nullptr);

  Gui::KovaResource& resources = mWindow->mResources;
  ASSERT_NE(resources.mButtonImage, nullptr);
  EXPECT_EQ(resources.mButtonImage->getWidth(), 100);
  EXPECT_EQ(resources.mButtonImage->getHeight(), 26);
  EXPECT_EQ(resources.mCudaLogo->getWidth(), 180);
  EXPECT_EQ(resources.mPort->getHeight(), 15);
  EXPECT_EQ(mWindow->getDefaultFont(), resources.mFont10);
  EXPECT_EQ(resources.mFont28->getSize(), 28);
  EXPECT_EQ(resources.mFont10Italic->getSize(), 10);
  EXPECT_GT(resources.mFont10Bold->getGlyphCount(), 100u);
  // Semibold runs wider than Regular at the same size.
  EXPECT_GT(resources.mFont10Bold->getTextWidth("Lumora Grading"), resources.mFont10->getTextWidth("Lumora Grading"));
}

TEST_F(ResourceTest, EveryEmbeddedImageIsAValidPngOfItsSizeAndKind) {
  TestSupport::TemporaryFolder folder("lumora-resources");
  std::vector<std::string> command{"pngcheck", "-q"};
  std::map<int, int> colorTypes;
  int interlaced = 0;
  int deep = 0;
  for (const TableRow& row : table()) {
    if (row.font) continue;
    const Gui::ResourceEntry* entry = mWindow->findResource(row.name);
    ASSERT_NE(entry, nullptr) << row.name;
    const std::string bytes(reinterpret_cast<const char*>(entry->data), entry->size);
    // The signature and the header chunk take 8 + 25 = 33 bytes, so the fixed offsets read below
    // are inside the data.
    ASSERT_GT(bytes.size(), 33u);
    // Without the cast a byte above 127 could turn negative: a width of 180 ends in such a byte
    // and would come out wrong.
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    EXPECT_EQ((byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19)), row.width) << row.name;
    EXPECT_EQ((byte(20) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23)), row.height) << row.name;
    // Offset 25 holds the colour type, 2 for RGB and 6 for RGBA. Their expected counts, 16 and
    // 210, add up to the 226 images, so no other type can occur. Offset 24 is the bit depth, and a
    // 1 at offset 28 means interlaced.
    ++colorTypes[byte(25)];
    if (byte(24) == 16) ++deep;
    if (byte(28) == 1) ++interlaced;
    const std::string path = folder.file(row.name + ".png");
    TestSupport::writeFile(path, bytes);
    command.push_back(path);
  }
  EXPECT_EQ(colorTypes[2], 16);
  EXPECT_EQ(colorTypes[6], 210);
  EXPECT_EQ(deep, 1);
  EXPECT_EQ(interlaced, 12);
  // One pngcheck run covers all the files collected in the loop, and a single bad one is enough to
  // fail it.
  EXPECT_EQ(TestSupport::runProgram(command), 0);
}

TEST_F(ResourceTest, ASecondLoadReplacesTheFirst) {
  Gui::KovaResource& resources = mWindow->mResources;
  EXPECT_EQ(resources.mLogo, nullptr);
  resources.load(mWindow.get());
  // Loaded resources are children of the window, so an unchanged count after the second load shows
  // that the first set was removed and not just added to.
  const size_t children = mWindow->getChildren().size();
  resources.load(mWindow.get());
  EXPECT_EQ(mWindow->getChildren().size(), children);
  ASSERT_NE(resources.mLogo, nullptr);
  EXPECT_TRUE(resources.mLogo->isValid());
  EXPECT_EQ(resources.mLogo->getWidth(), 128);
}

}  // namespace
