/*
 * Brings up the application window and a viewer on a private X display for each test, then lets
 * the test run the event loop, feed in frames and read back the screen. Waiting means running the
 * application's passes until a condition holds, because frames and window changes arrive
 * asynchronously. Screenshots go through external programs: xdotool finds the window by its title,
 * and the ImageMagick tools turn it into raw RGB bytes. The objects depend on one another in the
 * order they are built, so they are taken down in reverse.
 */
#include "ViewerFixture.h"

#include <GL/glew.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/look/ReferenceImageDecode.h"
#include "app/viewer/Viewer.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/ApplicationWindows.h"
#include "gui/Resource.h"
#include "gui/Settings.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/image/TextureImage.h"
#include "sefra/Texture.h"
#include "sefra/TextureExternalFormat.h"
#include "support/ExternalProgram.h"
#include "support/gui/PrivateDisplay.h"

// Defined here and not in the header, which only forward-declares the classes its unique_ptrs
// hold; destroying them needs the complete types.
ViewerFixture::ViewerFixture() = default;
ViewerFixture::~ViewerFixture() = default;

void ViewerFixture::SetUp() {
  std::string reason;
  if (!GuiTest::usePrivateDisplay(reason)) GTEST_SKIP() << reason;
  home = std::make_unique<TestSupport::TemporaryFolder>("lumora-app-home");
  // Set before the application is built, so that a lookup of HOME from there on finds the fresh
  // folder.
  setenv("HOME", home->path().c_str(), 1);
  application = std::make_unique<Gui::ApplicationWindows>("Lumora", nullptr);
  // Both browsers on a folder that exists: a window built here asks for no
  // folders.
  application->getSettings()->setString("FileBrowser.HomeDirectory", home->path());
  application->getSettings()->setString("FileBrowser.LookDirectory", home->path());
  window = std::make_unique<LMR::MainWindow>(application.get());
  window->setPosition(0, 0, true);
  window->show();
  // The fonts and skins, as the window's own set-up loads them.
  window->getResource()->load(window.get());
  // The viewer's callback captures this raw pointer, so the viewer must not outlive the window.
  LMR::MainWindow* owner = window.get();
  viewer = std::make_unique<LMR::Viewer>(
      owner, owner->getPlaybackResources(), owner->getThreadPool(), [owner] { return owner->takeReferenceDecode(); },
      true);
  viewer->resize(800, 450);
  ASSERT_TRUE(pumpUntil([this] { return viewer->getImage() && viewer->getImage()->getWidth() == 1920; }))
      << "the reference still did not arrive";
}

void ViewerFixture::TearDown() {
  // The pipeline stops while the viewer and window still exist. The window is null after a skipped
  // set-up, hence the check.
  if (window) window->getFramePipeline()->stop();
  viewer.reset();
  window.reset();
  application.reset();
  home.reset();
}

// Runs a pass and tests the condition before looking at the clock, so even a zero limit gives the
// condition one chance.
bool ViewerFixture::pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    application->runPasses(1);
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::shared_ptr<GuiComponents::TextureImage> ViewerFixture::show(const std::vector<uint16_t>& rgb, int width,
                                                                 int height) {
  // Eight bytes a pixel, sized by width and height, while the loop follows the size of rgb; rgb
  // must therefore not hold more than width * height * 3 samples.
  std::vector<uint8_t> b64a(static_cast<size_t>(width) * height * 8, 0);
  for (size_t p = 0; p < rgb.size() / 3; ++p) {
    for (int c = 0; c < 3; ++c) {
      // Each sample is stored high byte first after two alpha bytes, which stay 0: a first red
      // sample of 0x1234 puts 0x12 in byte 2 and 0x34 in byte 3, and green follows in bytes 4 and
      // 5.
      b64a[p * 8 + 2 + c * 2] = static_cast<uint8_t>(rgb[p * 3 + c] >> 8);
      b64a[p * 8 + 3 + c * 2] = static_cast<uint8_t>(rgb[p * 3 + c]);
    }
  }
  std::shared_ptr<void> none;
  auto frame = std::make_shared<GuiComponents::TextureImage>(window->getGpu(), none);
  frame->threadPool = window->getThreadPool();
  frame->copyDataFrom(b64a.data(), width, height, static_cast<size_t>(width) * 8);
  window->getFramePipeline()->push(frame);
  // Compares pointers, so it waits for this very frame, not for one that looks the same.
  EXPECT_TRUE(pumpUntil([&] { return viewer->getImage() == frame; }));
  return frame;
}

std::string ViewerFixture::xWindowId() {
  // Once found, the id is kept for the rest of the test. The process id in the title keeps test
  // processes running side by side apart.
  if (!windowId.empty()) return windowId;
  const std::string title = "Lumora viewer test " + std::to_string(getpid());
  window->setTitle(title);
  pumpUntil([&] {
    windowId = findXWindow(title);
    return !windowId.empty();
  });
  return windowId;
}

// xdotool matches the name as a regular expression, so the anchors demand the whole title and the
// title should hold no special characters. Of several matches the first line is taken; empty
// output stays empty.
std::string findXWindow(const std::string& title) {
  std::string output;
  TestSupport::runProgram({"xdotool", "search", "--name", "^" + title + "$"}, &output);
  return output.substr(0, output.find('\n'));
}

Screenshot ViewerFixture::shoot(const std::string& name) {
  application->runPasses(2);
  const std::string id = xWindowId();
  if (id.empty()) return Screenshot();  // import would wait for a click
  return importXWindow(id, home->file(name + ".png"));
}

Screenshot importXWindow(const std::string& id, const std::string& path) {
  Screenshot shot;
  if (TestSupport::runProgram({"import", "-window", id, path}) != 0) return shot;
  if (const char* keep = std::getenv("LUMORA_SCREENSHOT_DIR"))
    TestSupport::runProgram({"cp", path, std::string(keep) + "/" + std::filesystem::path(path).filename().string()});
  std::string size;
  TestSupport::runProgram({"identify", "-format", "%w %h", path}, &size);
  std::istringstream in(size);
  in >> shot.width >> shot.height;
  std::string rgb;
  TestSupport::runProgram({"convert", path, "-depth", "8", "rgb:-"}, &rgb);
  // Width and height count only if the bytes match them, since at() indexes by them: an 800 x 450
  // picture needs 1080000. Otherwise the result is empty, with width 0.
  if (rgb.size() != static_cast<size_t>(shot.width) * shot.height * 3) return Screenshot();
  shot.rgb.assign(rgb.begin(), rgb.end());
  return shot;
}
