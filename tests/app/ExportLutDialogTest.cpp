#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "app/dialogs/ExportLutDialog.h"
#include "app/look/LookModel.h"
#include "app/look/LutPythonBridge.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/Checkbox.h"
#include "gui/Dropdown.h"
#include "gui/DropdownList.h"
#include "gui/Font.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "gui/Scrollbar.h"
#include "gui/Settings.h"
#include "gui/TreeItem.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/gui/PrivateDisplay.h"

namespace ExportLutDialogTests {

using LMR::ExportLutDialog;

namespace {

std::vector<std::string> entries(Gui::Dropdown& list) {
  std::vector<std::string> texts;
  for (int row = 0; row < list.getCount(); ++row) texts.push_back(list.getPopup()->getItem(row)->getText());
  return texts;
}

// Picks a format by its name, wherever the table lists it.
void chooseFormat(Gui::Dropdown& list, const std::string& name) {
  const std::vector<std::string> names = entries(list);
  const auto found = std::find(names.begin(), names.end(), name);
  ASSERT_NE(found, names.end()) << name;
  list.setCurrentIndex(static_cast<int>(found - names.begin()), false);
}

// A format as the description that the dialog's table is made from gives
// it, read here on its own, so that what the build makes of it is checked:
// "name | id | extension | sizes | selected | writer [| default]" a line.
struct DescribedFormat {
  std::string name;
  std::string id;
  std::string extension;
  std::vector<std::string> sizes;
  std::string selected;
  bool isDefault;
};

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<DescribedFormat> describedFormats() {
  std::istringstream lines(TestSupport::readFile(LUMORA_SOURCE_DIR "/resources/Python/lutio/formats.txt"));
  std::vector<DescribedFormat> formats;
  for (std::string line; std::getline(lines, line);) {
    if (trimmed(line).empty() || trimmed(line)[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '|');) fields.push_back(trimmed(cell));
    std::istringstream sizes(fields.at(3));
    formats.push_back({fields.at(0), fields.at(1), fields.at(2),
                       {std::istream_iterator<std::string>(sizes), std::istream_iterator<std::string>()},
                       fields.at(4), fields.size() == 7 && fields[6] == "default"});
  }
  return formats;
}

// A writer with the package's call contract that stores the format id, the
// sizes and the lattice bytes it was handed; names with "refuse" in them
// get a negative result and no file.
constexpr const char* kStoringWriter = R"(def buffer_to_lut3dfile(view, n, format_id, size, path):
    if "refuse" in path:
        return -9
    with open(path, "wb") as out:
        out.write(("%s %d %d\n" % (format_id, n, size)).encode())
        out.write(view.tobytes())
    return 0
)";

// The process looks the package up once per interpreter: a test that brings
// its own package starts without an interpreter, so that its package is the
// one found, and ends without one, so that no later test finds it.
class FreshInterpreter {
 public:
  FreshInterpreter() { LMR::LutPythonBridge::finalizeInterpreter(); }
  ~FreshInterpreter() { LMR::LutPythonBridge::finalizeInterpreter(); }
  FreshInterpreter(const FreshInterpreter&) = delete;
  FreshInterpreter& operator=(const FreshInterpreter&) = delete;
};

class ExportLutDialogTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    window->initGui();
    const std::string lutio = home->file("Resources/Python/lutio");
    std::filesystem::create_directories(lutio);
    TestSupport::writeFile(lutio + "/__init__.py", "");
    TestSupport::writeFile(lutio + "/api.py", kStoringWriter);
    dialog = std::make_unique<ExportLutDialog>(window.get(), window->getLookModel(), home->file("Resources"));
    dialog->messageBoxRequested.connect([this](const std::string& text) { window->showErrorMessage(text); });
    dialog->enableMenus.connect([this](bool enable) { menuRequests.push_back(enable); });
  }
  void TearDown() override {
    dialog.reset();
    ViewerFixture::TearDown();
  }

  FreshInterpreter interpreter;

  void show() {
    dialog->setVisible(true);
    dialog->centerInWindow();
  }

  // What the writer stored: the header line and the lattice.
  std::string expectedFile(const std::string& id, int n, bool includeCdl, int colorSpaceIndex) {
    std::vector<double> lattice(3 * static_cast<size_t>(n) * n * n);
    window->getLookModel()->exportLut3d(lattice.data(), n, includeCdl, colorSpaceIndex);
    std::string bytes = id + " " + std::to_string(n) + " " + std::to_string(n) + "\n";
    bytes.append(reinterpret_cast<const char*>(lattice.data()), lattice.size() * sizeof(double));
    return bytes;
  }

  std::unique_ptr<ExportLutDialog> dialog;
  std::vector<bool> menuRequests;
};

TEST_F(ExportLutDialogTest, OpensOnTheResolveCubeWithoutConversionForTheTarget) {
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->getName(), "LMR 3d LUT Exporter");
  EXPECT_EQ(dialog->getWidth(), 480);
  EXPECT_EQ(dialog->getHeight(), 275);
  show();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->getFormatList()->getText(), "Blackmagic DaVinci Resolve Cube");
  EXPECT_EQ(entries(*dialog->getMeshList()), (std::vector<std::string>{"17", "33", "65"}));
  EXPECT_EQ(dialog->getMeshList()->getText(), "33");
  EXPECT_EQ(dialog->getFormatId(), "davinci3d");
  EXPECT_EQ(dialog->getCdlCheckbox()->getCheckState(), Gui::Checkbox::Unchecked);
  EXPECT_EQ(entries(*dialog->getConversionList()),
            (std::vector<std::string>{"No conversion (Rec. 709)", "Rec. 2020", "P3-DCI", "P3-D65", "P3-D60",
                                      "Rec. 2100/PQ", "Rec. 2100/HLG"}));
  EXPECT_EQ(dialog->getConversionList()->getCurrentIndex(), 0);

  // Rows: labels end at x 150, lists start at 160; the buttons sit in the
  // bottom-right corner, Save left of Cancel.
  EXPECT_EQ(dialog->getFormatList()->getX(false), 160);
  EXPECT_EQ(dialog->getFormatList()->getY(false), 57);
  EXPECT_EQ(dialog->getMeshList()->getY(false), 25 + 72);
  Gui::Button* cancel = dialog->getCancelButton();
  Gui::Button* save = dialog->getSaveButton();
  EXPECT_EQ(cancel->getWidth(), 100);
  EXPECT_EQ(cancel->getX(false), 480 - 100 - 16);
  EXPECT_EQ(save->getX(false), 480 - 200 - 21);
  EXPECT_EQ(save->getY(false), 275 - cancel->getHeight() - 22);
  EXPECT_TRUE(save->isActive());

  const Screenshot shot = shoot("export-lut-dialog");
  ASSERT_GT(shot.width, 0);
}

// The format list shows every name whole, in the closed box and in
// the open list, and every opening starts at the selected format whatever
// was scrolled to before, so the same clicks always pick the same format.
TEST_F(ExportLutDialogTest, TheFormatListShowsEveryNameWholeAndOpensAtTheSelection) {
  show();
  Gui::Dropdown* formats = dialog->getFormatList();
  Gui::DropdownList* list = formats->getPopup();
  const Gui::Font* font = list->getFont();
  ASSERT_NE(font, nullptr);
  int widest = 0;
  for (const ExportLutDialog::Format& format : ExportLutDialog::formats()) {
    widest = std::max(widest, font->getTextWidth(format.displayName));
  }
  // The closed box: text padding on both sides and the arrow's room.
  EXPECT_GE(formats->getWidth() - 2 * 10 - 25, font->getTextWidth("Blackmagic DaVinci Resolve Cube"));
  EXPECT_EQ(dialog->getMeshList()->getWidth(), 225);
  const Screenshot closed = shoot("export-lut-closed");

  formats->openPopup();
  const int rowHeight = list->getRootItem()->getHeight();
  const int rows = static_cast<int>(describedFormats().size());
  EXPECT_EQ(list->getHeight(), rows * rowHeight + 4);
  EXPECT_GE(list->getWidth(), widest + list->getVerticalScrollbar()->getWidth());
  const Screenshot open = shoot("export-lut-formats");
  ASSERT_EQ(open.width, closed.width);
  // The list is drawn down to its last row, below the dialog's buttons.
  const int lastRowY = list->getY(true) + list->getHeight() - rowHeight / 2;
  int changed = 0;
  for (int x = list->getX(true); x < list->getX(true) + list->getWidth(); ++x) {
    changed += open.at(x, lastRowY, 1) != closed.at(x, lastRowY, 1);
  }
  EXPECT_GT(changed, list->getWidth() / 2);
  formats->closePopup(false);

  // Where the list scrolls, each opening shows the selection the same way.
  formats->setMaximumRows(6);
  formats->openPopup();
  Gui::Scrollbar* scrollbar = list->getVerticalScrollbar();
  const int first = scrollbar->getValue();
  EXPECT_GT(first, 0);
  for (int scrolled : {0, rows * rowHeight}) {
    scrollbar->setValue(scrolled, false);
    formats->closePopup(false);
    formats->openPopup();
    EXPECT_EQ(scrollbar->getValue(), first) << scrolled;
  }
  formats->closePopup(false);
}

// The dialog offers the described formats in their order and opens on the
// one marked as the default.
TEST_F(ExportLutDialogTest, EveryFormatOffersItsSizesAndSelectsItsDefault) {
  const std::vector<DescribedFormat> rows = describedFormats();
  Gui::Dropdown& formats = *dialog->getFormatList();
  ASSERT_EQ(formats.getCount(), static_cast<int>(rows.size()));
  const auto isDefault = [](const DescribedFormat& row) { return row.isDefault; };
  ASSERT_EQ(std::count_if(rows.begin(), rows.end(), isDefault), 1);
  EXPECT_EQ(formats.getText(), std::find_if(rows.begin(), rows.end(), isDefault)->name);
  for (size_t i = 0; i < rows.size(); ++i) {
    // From the row after, so that every choice is a change.
    formats.setCurrentIndex(static_cast<int>((i + 1) % rows.size()), false);
    formats.setCurrentIndex(static_cast<int>(i), false);
    EXPECT_EQ(formats.getText(), rows[i].name);
    EXPECT_EQ(dialog->getFormatId(), rows[i].id) << rows[i].name;
    EXPECT_EQ(dialog->getExtension(), rows[i].extension) << rows[i].name;
    EXPECT_EQ(entries(*dialog->getMeshList()), rows[i].sizes) << rows[i].name;
    EXPECT_EQ(dialog->getMeshList()->getText(), rows[i].selected) << rows[i].name;
  }
}

TEST_F(ExportLutDialogTest, ConversionListFollowsTheTargetColorSpace) {
  dialog->setTargetColorSpace("P3-D65");
  show();
  EXPECT_EQ(entries(*dialog->getConversionList()),
            (std::vector<std::string>{"Rec. 709", "Rec. 2020", "P3-DCI", "No conversion (P3-D65)", "P3-D60",
                                      "Rec. 2100/PQ", "Rec. 2100/HLG"}));
  EXPECT_EQ(dialog->getConversionList()->getCurrentIndex(), 3);
  dialog->getConversionList()->setCurrentIndex(1, false);
  EXPECT_EQ(dialog->getColorSpaceIndex(), 1);
  dialog->setVisible(false);

  // An HDR target offers no conversion at all.
  dialog->setTargetColorSpace("Rec. 2100/PQ");
  show();
  EXPECT_EQ(entries(*dialog->getConversionList()), std::vector<std::string>{"No conversion (Rec. 2100/PQ)"});
  EXPECT_EQ(dialog->getConversionList()->getCurrentIndex(), 0);
  EXPECT_EQ(dialog->getColorSpaceIndex(), 1);  // a "No conversion" entry changes nothing
}

TEST_F(ExportLutDialogTest, ShowingIsRefusedWhileAnotherBoxHoldsTheInput) {
  window->showErrorMessage("busy");
  dialog->setVisible(true);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ExportLutDialogTest, SaveWritesTheLookWithTheChosenSettingsAndHides) {
  window->getLookModel()->setSlope({1.2, 0.9, 1.05});
  show();
  chooseFormat(*dialog->getFormatList(), "Adobe Cube");
  dialog->getMeshList()->setCurrentIndex(1, false);  // 17
  dialog->getCdlCheckbox()->setCheckedState(true);
  dialog->getConversionList()->setCurrentIndex(1, false);  // Rec. 2020

  // The extension is added only when the name lacks it, in any case.
  ASSERT_TRUE(dialog->exportLutTo(home->file("graded")));
  EXPECT_EQ(TestSupport::readFile(home->file("graded.cube")), expectedFile("adobe3d", 17, true, 1));
  EXPECT_FALSE(dialog->isVisible());
  // The menus the showing took come back with a written file too.
  EXPECT_EQ(menuRequests, std::vector<bool>{true});

  // A conversion must be chosen again at every showing.
  show();
  ASSERT_TRUE(dialog->exportLutTo(home->file("again.CUBE")));
  EXPECT_EQ(TestSupport::readFile(home->file("again.CUBE")), expectedFile("adobe3d", 17, true, 0));
  EXPECT_FALSE(std::filesystem::exists(home->file("again.CUBE.cube")));
}

TEST_F(ExportLutDialogTest, FailedExportShowsWhyAndStaysOpen) {
  show();
  EXPECT_FALSE(dialog->exportLutTo(home->file("refuse")));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(std::filesystem::exists(home->file("refuse.cube")));
  Gui::GuiMessageBox* box = window->getMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_NE(box->getTextLabel()->getText().find("code -9"), std::string::npos) << box->getTextLabel()->getText();
  shoot("export-lut-dialog-failure");

  // Closing the message leaves the dialog with the user's choices.
  box->accept();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->getFormatId(), "davinci3d");
}

TEST_F(ExportLutDialogTest, CancelHidesAndGivesTheMenusBack) {
  show();
  dialog->getCancelButton()->clicked(*dialog->getCancelButton());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(menuRequests, std::vector<bool>{true});
}

// The main window's dialog: made hidden, shown centred for the look's target.
TEST_F(ExportLutDialogTest, MainWindowShowsItsDialogForTheLooksTarget) {
  window->createExportLutDialog(home->file("Resources"));
  ExportLutDialog& own = *window->getExportLutDialog();
  EXPECT_FALSE(own.isVisible());
  window->getLookModel()->setTargetColorSpace("P3-D65");
  window->showExportLut();
  EXPECT_TRUE(own.isVisible());
  EXPECT_EQ(own.getTargetColorSpace(), "P3-D65");
  EXPECT_EQ(own.getConversionList()->getText(), "No conversion (P3-D65)");
  EXPECT_EQ(own.getX(false), (window->getClientWidth() - own.getWidth()) / 2);
}

// A main window whose save question is answered by the test.
class AnsweringWindow : public LMR::MainWindow {
 public:
  using LMR::MainWindow::MainWindow;
  std::vector<std::string> showFileDialog(const std::string& title, bool save, const std::string& initialPath,
                                          const std::vector<std::string>& extensions, bool, bool,
                                          const std::string& fileName) override {
    asked.push_back(title + "|" + (save ? "save" : "open") + "|" + initialPath + "|" + extensions.at(0) + "|" +
                    std::to_string(extensions.size()) + "|" + fileName);
    return answer;
  }
  std::vector<std::string> asked;
  std::vector<std::string> answer;
};

// Save asks for the file with the format's extension as the only filter; no
// answer leaves the dialog open, an answer writes the file.
TEST(ExportLutDialogSave, AsksForTheFileThenExports) {
  std::string reason;
  if (!GuiTest::usePrivateDisplay(reason)) GTEST_SKIP() << reason;
  TestSupport::TemporaryFolder home("lumora-app-home");
  setenv("HOME", home.path().c_str(), 1);
  FreshInterpreter interpreter;
  const std::string lutio = home.file("Resources/Python/lutio");
  std::filesystem::create_directories(lutio);
  TestSupport::writeFile(lutio + "/__init__.py", "");
  TestSupport::writeFile(lutio + "/api.py", kStoringWriter);
  {
    Gui::ApplicationWindows application("LumoraAppTest", nullptr);
    // Browser folders that exist: the start asks for none.
    application.getSettings()->setString("FileBrowser.HomeDirectory", home.path());
    application.getSettings()->setString("FileBrowser.LookDirectory", home.path());
    AnsweringWindow window(&application);
    window.initGui();
    window.createExportLutDialog(home.file("Resources"));
    ExportLutDialog& dialog = *window.getExportLutDialog();
    window.showExportLut();
    chooseFormat(*dialog.getFormatList(), "The Foundry Nuke");

    dialog.accept();
    EXPECT_EQ(window.asked, std::vector<std::string>{"Save 3d LUT as...|save||vf|1|"});
    EXPECT_TRUE(dialog.isVisible());

    window.answer = {home.file("shot")};
    dialog.getSaveButton()->clicked(*dialog.getSaveButton());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(TestSupport::readFile(home.file("shot.vf")).substr(0, 12), "nuke3d 33 33");
  }
}

TEST(ExportLutDialogPath, ExtensionIsAddedOnlyWhenMissing) {
  struct Case {
    const char* chosen;
    const char* extension;
    const char* written;
  };
  const Case cases[] = {
      {"/out/look", "cube", "/out/look.cube"},
      {"/out/look.cube", "cube", "/out/look.cube"},
      {"/out/look.Cube", "cube", "/out/look.Cube"},
      {"/out/look.3dl", "cube", "/out/look.3dl.cube"},
      {"/out/lookcube", "cube", "/out/lookcube.cube"},
      {"/out/v1.2", "3dmesh", "/out/v1.2.3dmesh"},
      {"/out/x.vf", "vf", "/out/x.vf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExportLutDialog::pathWithExtension(c.chosen, c.extension), c.written) << c.chosen;
  }
}

}  // namespace

}  // namespace ExportLutDialogTests
