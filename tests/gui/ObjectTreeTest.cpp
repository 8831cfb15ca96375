/*
 * Checks the object tree the widgets are built on: how siblings are stacked, how events and
 * drawing run through them, how sizes and positions change, and what happens when objects are
 * moved between parents or destroyed. getChildren lists siblings from bottom to top, so the last
 * name is the topmost object and events visit the list from its end. A TestWindow is the root of
 * each tree and is declared first, so objects declared after it on the stack are destroyed before
 * it. Names are what tell the objects apart in the expected lists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "gui/MouseEvent.h"
#include "gui/Object.h"
#include "TestWindow.h"
#include "support/LogCapture.h"

using GuiTest::Recorder;
using GuiTest::TestWindow;

namespace {

// Names in stacking order, bottom first, so that a whole order can be compared at once.
std::vector<std::string> childNames(const Gui::Object& parent) {
  std::vector<std::string> names;
  for (const Gui::Object* child : parent.getChildren()) names.push_back(child->getName());
  return names;
}

class Named : public Gui::Object {
 public:
  Named(Gui::Object* parent, int layer, const std::string& name) : Gui::Object(parent, layer) { mName = name; }
};

// Throws while painting, to show that drawing catches the error and reports it under the object's
// mName.
class FailingDraw : public Gui::Object {
 public:
  FailingDraw(Gui::Object* parent, std::vector<std::string>* log) : Gui::Object(parent, -1), mLog(log) {
    mName = "FailingDraw";
  }
  void drawEvent() override { throw ErrorValue("paint failed"); }

 private:
  std::vector<std::string>* mLog;
};

// Counts its paint calls in an int owned by the test, which several objects can share.
class CountingDraw : public Gui::Object {
 public:
  CountingDraw(Gui::Object* parent, int* count) : Gui::Object(parent, -1), mCount(count) {}
  void drawEvent() override { ++*mCount; }

 private:
  int* mCount;
};

}  // namespace

TEST(ObjectTree, SiblingsStackByLayerSmallerValueOnTop) {
  TestWindow window;
  Named a(&window, -1, "a-1");
  Named b(&window, 7, "b7");
  Named c(&window, 3, "c3");
  Named d(&window, 5, "d5");
  // Layer -1 lies at the bottom, and above it the values fall towards the top: 7, 5, 3.
  EXPECT_EQ(childNames(window), (std::vector<std::string>{"a-1", "b7", "d5", "c3"}));
  Named e(&window, -1, "e-1");
  Named f(&window, 3, "f3");
  // Among equal layers the later object lies above the earlier one: e-1 over a-1, f3 over c3.
  EXPECT_EQ(childNames(window), (std::vector<std::string>{"a-1", "e-1", "b7", "d5", "c3", "f3"}));
  Named g(&window, 100, "g100");
  Named h(&window, 2000, "h2000");
  EXPECT_EQ(childNames(window).front(), "a-1");
  EXPECT_EQ(childNames(window)[2], "h2000");
  EXPECT_EQ(childNames(window)[3], "g100");
  // A new layer restacks the object at once. The name stays "d5", but 1 is now the smallest layer
  // above the -1 objects, so it comes last in the list.
  d.setLayer(1);
  EXPECT_EQ(childNames(window).back(), "d5");
}

// Dialogs, menus and pop-up lists share layer 1000; among the window's own
// children they stay above every other layer, in the order they came.
TEST(ObjectTree, TheWindowKeepsItsPopupLayerOnTop) {
  TestWindow window;
  Named dialog(&window, 1000, "dialog");
  Named overlay(&window, 50, "overlay50");
  Named panel(&window, 100, "panel100");
  Named plain(&window, -1, "plain");
  Named menu(&window, 1000, "menu");
  Named splitter(&window, 1, "splitter1");
  // By the plain rule 1000 would lie below 100, 50 and 1. The splitter, though added last, is
  // still placed under both pop-ups.
  EXPECT_EQ(childNames(window),
            (std::vector<std::string>{"plain", "panel100", "overlay50", "splitter1", "dialog", "menu"}));
  // 2000 sinks the overlay below panel100; being larger than 1000 does not bring it into the
  // pop-up group.
  overlay.setLayer(2000);
  EXPECT_EQ(childNames(window),
            (std::vector<std::string>{"plain", "overlay50", "panel100", "splitter1", "dialog", "menu"}));
  // Below the window the plain rule holds: 50 lies above 1000.
  Named inner(&window, -1, "inner");
  Named innerDialog(&inner, 1000, "innerDialog");
  Named innerOverlay(&inner, 50, "innerOverlay");
  EXPECT_EQ(childNames(inner), (std::vector<std::string>{"innerDialog", "innerOverlay"}));
}

TEST(ObjectTree, EventsGoTopmostFirstSkipInvisibleAndStopWhenAccepted) {
  TestWindow window;
  std::vector<std::string> log;
  Recorder bottom(&window, -1, "bottom", &log);
  Recorder middle(&window, 1000, "middle", &log);
  Recorder top(&window, 1000, "top", &log);
  top.setVisible(false);
  // Participating marks the event without accepting it, so the press still goes on to the bottom
  // object.
  middle.participating = true;
  Gui::MouseEvent first(5, 5, 0, 0);
  window.mousePressEvent(first);
  EXPECT_EQ(log, (std::vector<std::string>{"middle:press", "bottom:press"}));
  EXPECT_TRUE(first.hasParticipants());

  log.clear();
  top.setVisible(true);
  // Accepting ends the delivery: neither middle nor bottom sees the release.
  top.accepting = true;
  Gui::MouseEvent second(5, 5, 0, 0);
  window.mouseReleaseEvent(second);
  EXPECT_EQ(log, (std::vector<std::string>{"top:release"}));
  EXPECT_TRUE(second.isAccepted());
}

TEST(ObjectTree, SizeLimits) {
  TestWindow window;
  Gui::Object object(&window, -1);
  std::vector<std::pair<int, int>> resized;
  object.mResized.connect([&](Gui::Object&, int w, int h) { resized.emplace_back(w, h); });

  object.setSize(30, 10);
  object.setMaximumSize(40, -1);
  // setSize judges each dimension by itself and drops one that is over its limit: 50 exceeds 40,
  // so the width stays 30, while 20 is taken as the height. One signal reports the resulting 30 x
  // 20, and setting the maximum emitted none.
  object.setSize(50, 20);
  EXPECT_EQ(object.getWidth(), 30);
  EXPECT_EQ(object.getHeight(), 20);
  ASSERT_EQ(resized.size(), 2u);
  EXPECT_EQ(resized[1], std::make_pair(30, 20));

  object.setMinimumSize(25, 15);
  object.setMaximumSize(40, -1);
  // Unlike setSize, resize clamps to the nearest limit: 50 becomes 40, and 10 is raised to 15.
  object.resize(50, 10);
  EXPECT_EQ(object.getWidth(), 40);
  EXPECT_EQ(object.getHeight(), 15);
}

TEST(ObjectTree, MovesShiftDescendantsAndEmitChildrenFirst) {
  TestWindow window;
  Named parent(&window, -1, "parent");
  parent.setPosition(100, 50, true);
  Named child(&parent, -1, "child");
  child.setPosition(10, 10, false);
  Named grandChild(&child, -1, "grandChild");
  grandChild.setPosition(1, 2, false);
  // With true, positions count from the window, with false from the parent: 100 + 10 = 110 for the
  // child, and 110 + 1 = 111 for the grandchild.
  EXPECT_EQ(child.getX(true), 110);
  EXPECT_EQ(child.getY(true), 60);
  EXPECT_EQ(grandChild.getX(true), 111);

  std::vector<std::string> order;
  for (Gui::Object* object : {static_cast<Gui::Object*>(&parent), static_cast<Gui::Object*>(&child),
                              static_cast<Gui::Object*>(&grandChild)}) {
    object->mMoved.connect([&order](Gui::Object& moved, int x, int y) {
      order.push_back(moved.getName() + "@" + std::to_string(x) + "," + std::to_string(y));
    });
  }
  parent.setPosition(200, 50, true);
  // The move by 100 reaches every descendant, and the deepest object emits first. The signal
  // carries window coordinates; the positions relative to the parent stay as they were.
  EXPECT_EQ(order, (std::vector<std::string>{"grandChild@211,62", "child@210,60", "parent@200,50"}));
  EXPECT_EQ(grandChild.getX(false), 1);

  order.clear();
  // Setting the same position again still emits for all three objects.
  parent.setPosition(200, 50, true);
  EXPECT_EQ(order.size(), 3u);
  EXPECT_EQ(window.getX(false), 0);
}

TEST(ObjectTree, WindowRectIsInOpenGlCoordinates) {
  TestWindow window(800, 600);
  Gui::Object object(&window, -1);
  object.setPosition(5, 10, false);
  object.setSize(20, 30);
  int x = 0, y = 0, width = 0, height = 0;
  EXPECT_EQ(object.getWindowRect(x, y, width, height), 30);
  EXPECT_EQ(x, 5);
  // OpenGL counts y upwards from the window's bottom, so the lower edge lies at 600 - 10 - 30 =
  // 560.
  EXPECT_EQ(y, 560);
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 30);
}

TEST(ObjectTree, StructuralErrorsAndDestruction) {
  TestWindow window;
  // Held by pointer so that the test can destroy it while its child is still alive.
  auto parent = std::make_unique<Named>(&window, -1, "parent");
  Named other(&window, -1, "other");
  try {
    parent->addChild(parent.get());
    // Reached only if the call did not throw; FAIL then leaves the test.
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Child of object cannot be the object itself.");
  }
  try {
    parent->removeChild(&other);
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Provided object is not a child of this object and cannot be removed.");
  }
  try {
    parent->setParent(parent.get());
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Cannot reparent object to itself.");
  }
  EXPECT_TRUE(window.isAncestorOf(&other));
  // Ancestry is strict: an object is not its own ancestor, and null has none.
  EXPECT_FALSE(other.isAncestorOf(&other));
  EXPECT_FALSE(window.isAncestorOf(nullptr));

  auto child = std::make_unique<Named>(parent.get(), -1, "child");
  // Takes the object out of the window's list and puts it above the child of the same layer.
  other.setParent(parent.get());
  EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"child", "other"}));
  child.reset();
  EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"other"}));
  // A parent destroyed first leaves its child detached, not dangling.
  parent.reset();
  // The orphan is not passed up to the window either, whose list ends up empty. It lives on the
  // test's stack, so the parent must not delete it.
  EXPECT_EQ(other.getParent(), nullptr);
  EXPECT_EQ(childNames(window), std::vector<std::string>{});
}

TEST(ObjectTree, DrawingSkipsEmptyObjectsAndSurvivesErrors) {
  TestWindow window;
  int drawn = 0;
  CountingDraw empty(&window, &drawn);
  // A width of 0 is enough to make the object empty, whatever its height.
  empty.setSize(0, 10);
  CountingDraw inside(&empty, &drawn);
  inside.setSize(10, 10);
  std::vector<std::string> log;
  FailingDraw failing(&window, &log);
  failing.setSize(10, 10);
  CountingDraw childOfFailing(&failing, &drawn);
  childOfFailing.setSize(5, 5);

  // Has to exist before the drawing starts, so that the error line is caught.
  TestSupport::LogCapture captured;
  window.drawWindow();
  // All three counting objects share this int, so exactly one of them was painted.
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(captured.count("ERR: [GUI] Error in FailingDraw::drawEntireObjectEvent 'paint failed'.\n"), 1) << captured.text();
}

TEST(ObjectTree, UpdateNeedsAWindow) {
  TestWindow window;
  Gui::Object object(&window, -1);
  // The object hangs in a window's tree here, and update has to return without throwing.
  EXPECT_NO_THROW(object.update());
}
