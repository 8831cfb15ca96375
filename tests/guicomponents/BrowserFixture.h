#pragma once

#include <memory>
#include <string>
#include <vector>

#include "guicomponents/FileSystemPanel.h"
#include "support/gui/WidgetFixture.h"

namespace GuiComponents {
class FileSystemItem;
}

namespace GuiTest {

// The browser as the application derives it, without a preview thread.
class BrowserPanel : public GuiComponents::FileSystemPanel {
 public:
  using GuiComponents::FileSystemPanel::FileSystemPanel;
  GuiComponents::ImagePreviewThread* getPreviewThread() override { return nullptr; }
};

// A browser panel in a real window whose "Home" is the test's fresh HOME
// folder; the scanner admits every built-in type.
class BrowserTest : public WidgetTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The panel with its scanner started.
  void makePanel();
  std::string homePath() const;
  // Writes a file of one byte (the folders on the way must exist).
  void touch(const std::string& relativePath) const;
  void makeFolder(const std::string& relativePath) const;

  GuiComponents::FileSystemItem* home() const;
  // The child with that text, or null.
  static GuiComponents::FileSystemItem* child(GuiComponents::FileSystemItem* item, const std::string& text);
  static std::vector<std::string> childTexts(GuiComponents::FileSystemItem* item);
  // Loop passes until the item's scan has ended.
  bool scanEnds(GuiComponents::FileSystemItem* item);

  std::unique_ptr<BrowserPanel> mPanel;
};

}  // namespace GuiTest
