/*
 * Sets up a file browser panel over a temporary home folder and gives the tests helpers to fill
 * that folder and look into the tree. A test creates files with touch() and makeFolder(), calls
 * makePanel(), finds an item with home() or child(), and waits with scanEnds() before it reads the
 * children. home() and the helpers that follow it need the panel to exist.
 */
#include "BrowserFixture.h"

#include <filesystem>
#include <fstream>

#include "gui/TreeItem.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/FileSystemScanner.h"

namespace GuiTest {

using GuiComponents::FileSystemItem;

void BrowserTest::SetUp() {
  WidgetTest::SetUp();
  // The return in the base SetUp does not end this one, so a skipped test must stop here before it
  // touches the window.
  if (IsSkipped()) return;
  mWindow->resize(900, 700);
  ASSERT_TRUE(pumpUntil([this] { return mWindow->getWidth() == 900; }));
}

void BrowserTest::TearDown() {
  // The panel was made with the window as its parent, so it goes before the base class tears that
  // down.
  mPanel.reset();
  WidgetTest::TearDown();
}

void BrowserTest::makePanel() {
  mPanel = std::make_unique<BrowserPanel>(mWindow.get(), "FileBrowser.HomeDirectory");
  mPanel->setPosition(0, 0, false);
  mPanel->resize(600, 680);
  GuiComponents::FileSystemScanner& scanner = *mPanel->getScanner();
  // Goes through the setters as member pointers to switch every listed type on.
  for (auto setter : {&GuiComponents::FileSystemScanner::setShowKov, &GuiComponents::FileSystemScanner::setShowDpx,
                      &GuiComponents::FileSystemScanner::setShowPng, &GuiComponents::FileSystemScanner::setShowExr,
                      &GuiComponents::FileSystemScanner::setShowKox})
    (scanner.*setter)(true);
  scanner.setExtensions({".mov", ".kvl", ".xml", ".q"});
  // Started last, when the types and extensions to admit are already set.
  scanner.start();
}

std::string BrowserTest::homePath() const { return mHome->path(); }

void BrowserTest::touch(const std::string& relativePath) const {
  // The temporary stream closes at the end of the statement, so the file is complete when this
  // returns.
  std::ofstream(mHome->file(relativePath)) << "x";
}

void BrowserTest::makeFolder(const std::string& relativePath) const {
  // Creates missing parents too, and an existing folder is no error.
  std::filesystem::create_directories(mHome->file(relativePath));
}

FileSystemItem* BrowserTest::home() const {
  return child(mPanel->getFirstItem(), "Home");
}

FileSystemItem* BrowserTest::child(FileSystemItem* item, const std::string& text) {
  if (!item) return nullptr;
  for (int index = 0; index < item->getChildCount(); ++index) {
    Gui::TreeItem* candidate = item->getChild(index);
    // The first child with the text decides: if it is not a FileSystemItem the cast gives null and
    // the search ends.
    if (candidate->getText() == text) return dynamic_cast<FileSystemItem*>(candidate);
  }
  return nullptr;
}

std::vector<std::string> BrowserTest::childTexts(FileSystemItem* item) {
  std::vector<std::string> texts;
  for (int index = 0; index < item->getChildCount(); ++index) texts.push_back(item->getChild(index)->getText());
  return texts;
}

bool BrowserTest::scanEnds(FileSystemItem* item) {
  return pumpUntil([item] { return item->isScanned() && !item->isRunning(); });
}

}  // namespace GuiTest
