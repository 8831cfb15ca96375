/*
 * Drives a real main window for tests of its commands: SetUp builds the application and window
 * over fresh folders, and the helpers act on them as a user would. Posted work runs only while
 * something makes loop passes, either pumpUntil or a chooser's own loop. A file dialog is
 * therefore answered in advance: answerFileDialog comes before the command that opens the chooser.
 */
#include "CommandsFixture.h"

#include <cstdlib>
#include <thread>

#include "app/look/LookModel.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "gui/FileChooser.h"
#include "gui/FileTextField.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "gui/MenuItemLinux.h"
#include "gui/Settings.h"
#include "platform/gui/WindowControl.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/gui/PrivateDisplay.h"

CommandsFixture::CommandsFixture() = default;
CommandsFixture::~CommandsFixture() = default;

void CommandsFixture::SetUp() {
  std::string reason;
  // The skip returns from here with every pointer still null; TearDown runs all the same, and its
  // resets accept that.
  if (!GuiTest::usePrivateDisplay(reason)) GTEST_SKIP() << reason;
  home = std::make_unique<TestSupport::TemporaryFolder>("lumora-commands-home");
  library = std::make_unique<TestSupport::TemporaryFolder>("lumora-commands-library");
  setenv("HOME", home->path().c_str(), 1);
  application = std::make_unique<Gui::ApplicationWindows>("Lumora", nullptr);
  // Both settings name existing folders before the window is built, so the start has no invalid
  // folder to ask about.
  application->getSettings()->setString("FileBrowser.LookDirectory", library->path());
  application->getSettings()->setString("FileBrowser.HomeDirectory", home->path());
  window = std::make_unique<LMR::MainWindow>(application.get());
  window->initGui();
  window->setPosition(0, 0, true);
  window->resize(LMR::MainWindow::kMinimumWidth, LMR::MainWindow::kMinimumHeight);
  window->show();
  Platform::focusWindow(window->getNativeWindow());
  ASSERT_TRUE(pumpUntil([this] { return window->getWidth() == LMR::MainWindow::kMinimumWidth; }));
}

void CommandsFixture::TearDown() {
  // The window holds a raw pointer to the application, so it goes first; the folders outlast both.
  window.reset();
  application.reset();
  library.reset();
  home.reset();
}

bool CommandsFixture::pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    // The pass comes before the check, so even a zero limit gets one pass, and a condition met in
    // the last pass still counts.
    application->runPasses(1);
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LMR::MainMenu& CommandsFixture::menu() { return *window->getMainMenu(); }

Gui::MenuItemLinux* CommandsFixture::item(const std::string& member) {
  return dynamic_cast<Gui::MenuItemLinux*>(menu().getItem(member));
}

void CommandsFixture::choose(const std::string& member) { item(member)->activated(); }

// The chooser runs its own loop passes; the answer is posted into them and
// posts itself again until the chooser is there.
void CommandsFixture::answerFileDialog(const std::string& path) {
  window->postToGuiThread([this, path] { answerWhenOpen(path, 20000); });
}

void CommandsFixture::answerWhenOpen(const std::string& path, int attempts) {
  // Each miss uses up one attempt; at 0 the posting ends and choosersAnswered stays as it was.
  if (!window || attempts == 0) return;
  auto* chooser = dynamic_cast<Gui::FileChooser*>(window->getTopGrab());
  if (!chooser) {
    window->postToGuiThread([this, path, attempts] { answerWhenOpen(path, attempts - 1); });
    return;
  }
  // Read before answering, because setText below replaces the proposed name.
  chooserFolder = chooser->getFolder();
  chooserName = chooser->getNameField()->getText();
  ++choosersAnswered;
  if (path.empty()) {
    chooser->cancel();
    return;
  }
  chooser->getNameField()->setText(path);
  chooser->choose();
}

void CommandsFixture::editSlope(double red) {
  window->getLookModel()->setSlope({red, 1.0, 1.0});
  window->lookEditFinished("slope");
}

double CommandsFixture::slopeRed() {
  double slope[3];
  window->getLookModel()->getSlope(slope);
  return slope[0];
}

std::string CommandsFixture::writeLook(const std::string& name, double red) {
  LMR::LookModel model;
  model.setSlope({red, 1.0, 1.0});
  const std::string path = library->file(name);
  model.saveLookFile(path);
  return path;
}

void CommandsFixture::pressKeys(const std::string& keys) {
  // The keys go to whichever window has the focus, hence focusWindow in SetUp; the window handles
  // them in later passes.
  TestSupport::runProgram({"xdotool", "key", "--delay", "40", keys});
}

std::string CommandsFixture::question() {
  Gui::GuiMessageBox* box = window->getMessageBox();
  // A hidden box counts as no question.
  return box && box->isVisible() ? box->getTextLabel()->getText() : std::string();
}
