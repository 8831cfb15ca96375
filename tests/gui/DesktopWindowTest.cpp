#include <gtest/gtest.h>

#include <GL/glew.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/ErrorValue.h"
#include "gui/RedrawRequest.h"
#include "platform/gui/EventPump.h"
#include "platform/gui/GlContext.h"
#include "support/ExternalProgram.h"
#include "support/LogCapture.h"
#include "support/gui/DesktopFixture.h"

using GuiTest::DesktopTest;
using TestSupport::runProgram;

namespace {

// Fills its whole (clipped) area with one colour.
class Fill : public Gui::Object {
 public:
  Fill(Gui::Object* parent, int layer, float red, float green, float blue)
      : Gui::Object(parent, layer), mRed(red), mGreen(green), mBlue(blue) {}
  void drawEvent() override {
    glColor3f(mRed, mGreen, mBlue);
    glBegin(GL_QUADS);
    glVertex2i(-1000, -1000);
    glVertex2i(3000, -1000);
    glVertex2i(3000, 3000);
    glVertex2i(-1000, 3000);
    glEnd();
  }

 private:
  float mRed, mGreen, mBlue;
};

// Counts the window's draws and asks the loop to end at the given one.
// Counts its draws. With a quitting draw, it is an animation: every draw
// asks for the next one until that draw ends the loop.
class DrawCounter : public Gui::Object {
 public:
  DrawCounter(Gui::Object* parent, Gui::ApplicationWindows& application, int quitAt = 0)
      : Gui::Object(parent, -1), mApplication(application), mQuitAt(quitAt) {}
  void drawEvent() override {
    if (++draws == mQuitAt) {
      mApplication.requestQuit();
    } else if (mQuitAt > 0) {
      Gui::RedrawRequest::request();
    }
  }
  int draws = 0;

 private:
  Gui::ApplicationWindows& mApplication;
  int mQuitAt;
};

std::array<unsigned char, 3> pixelAt(int x, int yFromTop, int windowHeight) {
  std::array<unsigned char, 4> rgba{};
  glReadBuffer(GL_BACK);
  glReadPixels(x, windowHeight - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return {rgba[0], rgba[1], rgba[2]};
}

}  // namespace

TEST_F(DesktopTest, StartsWithMainContextGlewAndAFullScreenLayout) {
  EXPECT_NE(Platform::currentGlContext(), nullptr);
  EXPECT_NE(glGetString(GL_RENDERER), nullptr);
  EXPECT_TRUE(GLEW_VERSION_2_0);
  EXPECT_EQ(mApplication->getScreenWidth(), 1920);
  EXPECT_EQ(mApplication->getScreenHeight(), 1080);
  EXPECT_EQ(Gui::ApplicationWindows::instance(), mApplication.get());
  try {
    Gui::ApplicationWindows second("Second", nullptr);
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Only one instance allowed!");
  }
  EXPECT_EQ(Gui::ApplicationWindows::instance(), mApplication.get());
  mWindow->initGui();
  EXPECT_EQ(mWindow->getWidth(), 1632);
  EXPECT_EQ(mWindow->getHeight(), 918);
  mWindow->setMinimumSize(0, -5);
  EXPECT_EQ(mWindow->getMinimumWidth(), 1);
  EXPECT_EQ(mWindow->getMinimumHeight(), 1);
}

TEST_F(DesktopTest, DrawsTheTreeClippedByTheScissorStack) {
  Fill background(mWindow.get(), -1, 0.0f, 0.0f, 1.0f);
  background.resize(400, 300);
  Gui::Object frame(mWindow.get(), 1000);
  frame.setPosition(10, 20, false);
  frame.resize(50, 40);
  frame.setClipping(true);
  Fill inner(&frame, -1, 1.0f, 0.0f, 0.0f);
  inner.setPosition(5, 5, false);
  inner.resize(500, 500);
  Fill covered(mWindow.get(), 2000, 0.0f, 1.0f, 0.0f);
  covered.resize(400, 300);

  mWindow->drawFrame();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  mWindow->drawWindow();
  // Layer 1000 lies above 2000; the clipped child stays inside its frame.
  EXPECT_EQ(pixelAt(16, 26, 300), (std::array<unsigned char, 3>{255, 0, 0}));
  EXPECT_EQ(pixelAt(59, 59, 300), (std::array<unsigned char, 3>{255, 0, 0}));
  EXPECT_EQ(pixelAt(60, 30, 300), (std::array<unsigned char, 3>{0, 255, 0}));
  EXPECT_EQ(pixelAt(30, 60, 300), (std::array<unsigned char, 3>{0, 255, 0}));
  EXPECT_EQ(pixelAt(9, 30, 300), (std::array<unsigned char, 3>{0, 255, 0}));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(DesktopTest, PostedFunctionsRunOnTheGuiThreadAtTheNextPass) {
  const std::thread::id guiThread = std::this_thread::get_id();
  std::atomic<bool> ran{false};
  std::thread::id ranOn;
  std::thread worker([&] {
    mWindow->postToGuiThread([&] {
      ranOn = std::this_thread::get_id();
      ran = true;
    });
    mWindow->postToGuiThread([] { throw ErrorValue("posted failure"); });
    mWindow->setTitle("Title from a worker");
  });
  worker.join();
  EXPECT_FALSE(ran);
  mApplication->runPasses(1);
  EXPECT_TRUE(ran);
  EXPECT_EQ(ranOn, guiThread);
  EXPECT_EQ(mWindow->getTitle(), "Title from a worker");
  std::string name;
  runProgram({"xdotool", "getwindowname", xWindowId()}, &name);
  EXPECT_EQ(name.substr(0, name.find('\n')), mWindow->getTitle());
}

// The window system takes titles as UTF-8: letters outside ASCII reach it
// as they are, a byte outside UTF-8 (look names come from clips as raw
// bytes) as U+FFFD instead of cutting the title short.
TEST_F(DesktopTest, TitlesReachTheWindowSystemAsUtf8) {
  const std::string id = xWindowId();
  ASSERT_FALSE(id.empty());
  const struct {
    const char* title;
    const char* shown;
  } cases[] = {{"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"}, {"Caf\xE9 look", "Caf\xEF\xBF\xBD look"}};
  for (const auto& c : cases) {
    mWindow->setTitle(c.title);
    mApplication->runPasses(1);
    EXPECT_EQ(mWindow->getTitle(), c.shown);
    std::string name;
    EXPECT_TRUE(pumpUntil([&] {
      name.clear();
      runProgram({"xdotool", "getwindowname", id}, &name);
      return name == std::string(c.shown) + "\n";
    })) << name;
  }
}

TEST_F(DesktopTest, ClosingAsksTheMainWindow) {
  mWindow->allowClose = false;
  Platform::postWindowMessage(mWindow->getWindowId(), Platform::WindowMessage::Kind::Close, nullptr);
  mApplication->runPasses(3);
  EXPECT_FALSE(mApplication->isQuitRequested());
  mWindow->allowClose = true;
  Platform::postWindowMessage(mWindow->getWindowId(), Platform::WindowMessage::Kind::Close, nullptr);
  mApplication->run();
  EXPECT_TRUE(mApplication->isQuitRequested());
}

// The software renderer has no vertical sync: the loop itself keeps an
// animation to one frame a refresh of the screen instead of drawing as fast
// as it can.
TEST_F(DesktopTest, TheLoopDrawsAnAnimationAtMostOneFrameARefresh) {
  constexpr int kDraws = 13;
  DrawCounter counter(mWindow.get(), *mApplication, kDraws);
  counter.resize(10, 10);
  const auto start = std::chrono::steady_clock::now();
  Gui::RedrawRequest::request();
  mApplication->run();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(counter.draws, kDraws);
  EXPECT_GE(elapsed, (kDraws - 1) * Gui::ApplicationWindows::refreshPeriod());
}

// Nothing changed, nothing drawn: a message, a redraw asked for by another
// thread and the frame that settles the last activity are what draw.
TEST_F(DesktopTest, TheLoopDrawsOnlyWhenSomethingChanged) {
  DrawCounter counter(mWindow.get(), *mApplication);
  counter.resize(10, 10);
  for (int pass = 0; pass < 100 && mApplication->runPass(); ++pass) {
  }
  counter.draws = 0;
  for (int pass = 0; pass < 50; ++pass) mApplication->runPass();
  EXPECT_EQ(counter.draws, 0);

  // The frame that settles a change comes a refresh after it, not at once:
  // in a drag it would stand in front of the next step.
  mWindow->postToGuiThread([] {});
  const auto changeStart = std::chrono::steady_clock::now();
  EXPECT_TRUE(mApplication->runPass());
  const bool settledAtOnce = mApplication->runPass();
  if (std::chrono::steady_clock::now() - changeStart < Gui::ApplicationWindows::refreshPeriod()) {
    EXPECT_FALSE(settledAtOnce);
  }
  if (!settledAtOnce) {
    mApplication->waitForWork(std::chrono::steady_clock::now());
    EXPECT_TRUE(mApplication->runPass());
  }
  EXPECT_FALSE(mApplication->runPass());
  EXPECT_EQ(counter.draws, 2);

  // The request wakes the waiting loop long before its longest wait.
  const auto start = std::chrono::steady_clock::now();
  std::thread worker([] { Gui::RedrawRequest::request(); });
  mApplication->waitForWork(start);
  worker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_TRUE(mApplication->runPass());
  EXPECT_EQ(counter.draws, 3);

  // The title, which the desktop draws, quiet work that asks for nothing and
  // deferred work, whatever it asks for, draw no frame; quiet work that asks
  // for one does.
  mApplication->waitForWork(std::chrono::steady_clock::now());
  mApplication->runPass();
  const int settled = counter.draws;
  mWindow->setTitle("Unchanged picture");
  mWindow->postQuietToGuiThread([] {});
  mWindow->postDeferredToGuiThread([] { Gui::RedrawRequest::request(); });
  EXPECT_FALSE(mApplication->runPass());
  mWindow->postQuietToGuiThread([] { Gui::RedrawRequest::request(); });
  EXPECT_TRUE(mApplication->runPass());
  EXPECT_EQ(counter.draws, settled + 1);

  // That frame changed only the parts drawn afresh: no frame settles it. Nor
  // does the wake-up of a request whose frame was drawn before it arrived
  // draw one again.
  Platform::postWindowMessage(0, Platform::WindowMessage::Kind::None, nullptr);
  const auto liveFrameAt = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - liveFrameAt < 2 * Gui::ApplicationWindows::refreshPeriod()) {
    EXPECT_FALSE(mApplication->runPass());
  }
  EXPECT_EQ(counter.draws, settled + 1);
}

TEST_F(DesktopTest, MouseInputArrivesWithPositionsButtonsAndDoubleClicks) {
  const std::string id = xWindowId();
  ASSERT_FALSE(id.empty());
  xdotool({"mousemove", "--sync", "100", "80"});
  ASSERT_TRUE(pumpUntil([this] { return !mLog->of("move").empty(); }));
  mLog->clear();
  // Two clicks 30 ms apart, well within the double-click time even on a busy machine.
  xdotool({"click", "--repeat", "2", "--delay", "30", "1"});
  ASSERT_TRUE(pumpUntil([this] { return mLog->of("release").size() == 2; }));
  xdotool({"click", "3"});
  ASSERT_TRUE(pumpUntil([this] { return mLog->of("release").size() == 3; }));
  EXPECT_EQ(mLog->of("press"), (std::vector<std::string>{"press 0 @100,80 m0", "press 1 @100,80 m0"}));
  EXPECT_EQ(mLog->of("double"), (std::vector<std::string>{"double 0 @100,80 m0"}));

  // A slow piece of work after the first press does not part the pair: the
  // server's stamps time them, not their handling.
  mLog->clear();
  mLog->onPress = [this] {
    if (mLog->of("press").size() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(450));
  };
  xdotool({"click", "--repeat", "2", "--delay", "30", "1"});
  ASSERT_TRUE(pumpUntil([this] { return mLog->of("release").size() == 2; }));
  mLog->onPress = nullptr;
  EXPECT_EQ(mLog->of("double"), (std::vector<std::string>{"double 0 @100,80 m0"}));

  xdotool({"click", "4"});
  xdotool({"click", "5"});
  ASSERT_TRUE(pumpUntil([this] { return mLog->of("wheel").size() == 2; }));
  EXPECT_EQ(mLog->of("wheel"), (std::vector<std::string>{"wheel 0 @100,80 m0 dy10", "wheel 0 @100,80 m0 dy-10"}));

  // A drag keeps reporting outside the window, and ends with its release there.
  mLog->clear();
  xdotool({"mousemove", "--sync", "50", "50", "mousedown", "1"});
  ASSERT_TRUE(pumpUntil([this] { return mLog->of("press").size() == 1; }));
  xdotool({"mousemove", "--sync", "700", "500", "mouseup", "1"});
  ASSERT_TRUE(pumpUntil([this] { return mLog->of("release").size() == 1; }));
  EXPECT_EQ(mLog->of("release"), (std::vector<std::string>{"release 0 @700,500 m0"}));
}

// Moves that queue up while the program is busy arrive as the last of them,
// so that a drag whose steps are slow follows the pointer.
TEST_F(DesktopTest, QueuedMovesArriveAsTheLastOne) {
  xWindowId();
  xdotool({"mousemove", "--sync", "20", "20"});
  ASSERT_TRUE(pumpUntil([this] { return !mLog->of("move").empty(); }));
  mLog->clear();
  xdotool({"mousemove", "--sync", "40", "30", "mousemove", "--sync", "60", "40", "mousemove", "--sync", "80", "50"});
  ASSERT_TRUE(pumpUntil([this] {
    const std::vector<std::string> moves = mLog->of("move");
    return !moves.empty() && moves.back() == "move 0 @80,50 m0";
  }));
  EXPECT_LT(mLog->of("move").size(), 3u);
}

TEST_F(DesktopTest, LostFocusEndsADrag) {
  xWindowId();
  xdotool({"mousemove", "--sync", "30", "30", "mousedown", "1"});
  ASSERT_TRUE(pumpUntil([this] { return mLog->of("press").size() == 1; }));
  Platform::postWindowMessage(mWindow->getWindowId(), Platform::WindowMessage::Kind::FocusLost, nullptr);
  ASSERT_TRUE(pumpUntil([this] { return mLog->of("release").size() == 1; }));
  EXPECT_EQ(mLog->of("release")[0], "release 0 @0,0 m0");
  xdotool({"mouseup", "1"});
}

TEST_F(DesktopTest, KeysArriveWithCodesTextAndModifiers) {
  xWindowId();
  xdotool({"mousemove", "--sync", "200", "150"});
  struct Case {
    const char* keys;
    const char* expected;
  };
  const Case cases[] = {
      {"a", "key 97 'a' s0 m0"},     {"shift+a", "key 65 'A' s0 m1"}, {"ctrl+c", "key 99 'c' s0 m2"},
      {"Left", "key 128 '' s1 m0"},  {"F5", "key 137 '' s1 m0"},      {"F12", "key 144 '' s1 m0"},
      {"Home", "key 0 '' s1 m0"},    {"space", "key 32 ' ' s0 m0"},   {"Delete", "key 31 '' s1 m0"},
      {"Return", "key 13 '' s1 m0"},
  };
  for (const Case& c : cases) {
    mLog->clear();
    xdotool({"key", "--clearmodifiers", c.keys});
    ASSERT_TRUE(pumpUntil([this] { return !mLog->of("keyup").empty() && mLog->entries.back().rfind("keyup", 0) == 0; }))
        << c.keys;
    std::vector<std::string> presses;
    for (const std::string& entry : mLog->of("key")) {
      if (entry.find(" s1 ") == std::string::npos || entry.rfind("key 145", 0) != 0) presses.push_back(entry);
    }
    EXPECT_EQ(presses.back(), c.expected) << c.keys;
  }
  // Releasing one Shift key while the other is held delivers no release.
  mLog->clear();
  {
    TestSupport::LogCapture log;
    xdotool({"keydown", "Shift_L", "keydown", "Shift_R", "keyup", "Shift_L", "keyup", "Shift_R"});
    ASSERT_TRUE(pumpUntil([this] { return !mLog->of("keyup").empty(); }));
    EXPECT_EQ(log.count("DBG: keyrelease ignored, key is still down\n"), 1) << log.text();
  }
  EXPECT_EQ(mLog->of("keyup"), (std::vector<std::string>{"keyup 145 '' s1 m0"}));

  // Holding Caps Lock counts as Shift.
  mLog->clear();
  xdotool({"keydown", "Caps_Lock", "key", "a", "keyup", "Caps_Lock", "key", "Caps_Lock"});
  ASSERT_TRUE(pumpUntil([this] { return mLog->of("keyup").size() >= 3; })) << testing::PrintToString(mLog->entries);
  EXPECT_EQ(mLog->of("key")[1], "key 65 'A' s0 m1");
}

TEST_F(DesktopTest, OtherLayoutsGiveTheirCharactersAndDeadKeys) {
  xWindowId();
  xdotool({"mousemove", "--sync", "210", "160"});
  ASSERT_EQ(runProgram({"setxkbmap", "de"}), 0);
  mLog->clear();
  xdotool({"key", "ISO_Level3_Shift+q"});
  ASSERT_TRUE(pumpUntil([this] { return mLog->of("keyup").size() >= 2; }));
  bool foundAt = false;
  for (const std::string& entry : mLog->of("key")) foundAt |= entry == "key 64 '@' s0 m6";
  EXPECT_TRUE(foundAt) << testing::PrintToString(mLog->entries);

  ASSERT_EQ(runProgram({"setxkbmap", "fr"}), 0);
  mLog->clear();
  xdotool({"key", "eacute"});
  ASSERT_TRUE(pumpUntil([this] { return !mLog->of("keyup").empty(); }));
  EXPECT_EQ(mLog->of("key"), (std::vector<std::string>{"key 195 '\xC3\xA9' s0 m0"}));
  mLog->clear();
  xdotool({"key", "dead_circumflex", "e"});
  ASSERT_TRUE(pumpUntil([this] { return mLog->of("keyup").size() >= 2; }));
  const std::vector<std::string> presses = mLog->of("key");
  ASSERT_EQ(presses.size(), 2u) << testing::PrintToString(mLog->entries);
  EXPECT_EQ(presses[0], "key 242 '' s0 m0");
  EXPECT_EQ(presses[1], "key 195 '\xC3\xAA' s0 m0");
  runProgram({"setxkbmap", "us"});
}

TEST_F(DesktopTest, ClipboardRoundTripsWithAnotherClient) {
  mApplication->setClipboardText("abc \xC3\xBC");
  std::string pasted;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    runProgram({"xclip", "-selection", "clipboard", "-o"}, &pasted);
    done = true;
  });
  // The clipboard is answered only while the loop pumps.
  EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
  reader.join();
  EXPECT_EQ(pasted, "abc \xC3\xBC");

  const std::string file = mHome->file("clip.txt");
  FILE* out = std::fopen(file.c_str(), "w");
  std::fputs("from xclip", out);
  std::fclose(out);
  ASSERT_EQ(runProgram({"xclip", "-selection", "clipboard", "-i", file}), 0);
  std::string text = "unchanged";
  EXPECT_TRUE(pumpUntil([&] { return mApplication->getClipboardText(text) && text == "from xclip"; }));
}

TEST_F(DesktopTest, PointerWarpIsNotReportedAsAMove) {
  xWindowId();
  xdotool({"mousemove", "--sync", "20", "20"});
  ASSERT_TRUE(pumpUntil([this] { return !mLog->of("move").empty(); }));
  mLog->clear();
  mWindow->setMousePosition(Gui::Xy<int>(150, 120));
  EXPECT_EQ(mWindow->getMousePosition().x, 150);
  std::string location;
  runProgram({"xdotool", "getmouselocation", "--shell"}, &location);
  EXPECT_NE(location.find("X=150\nY=120"), std::string::npos) << location;
  xdotool({"mousemove", "--sync", "160", "125"});
  ASSERT_TRUE(pumpUntil([this] { return !mLog->of("move").empty(); }));
  EXPECT_EQ(mLog->of("move"), (std::vector<std::string>{"move 0 @160,125 m0"}));
  EXPECT_TRUE(mWindow->applyCursorShape(2));
  mWindow->setCursorShape(3);
  EXPECT_EQ(mWindow->getCursorShape(), 3);
}
