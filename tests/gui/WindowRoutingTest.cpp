/*
 * Feeds hand-made events straight into a window and checks who receives them and in what order.
 * Recorder widgets append "name:event" to a shared log, which the tests compare or clear between
 * steps. The cases cover grabs, double clicks, the drawing order of overlays, the stack of
 * clipping rectangles and small helpers of the mouse event.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestWindow.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"

using GuiTest::Recorder;
using GuiTest::TestWindow;

namespace {

// The event is made at position 0, 0, so any other position found later was filled in by the
// window.
Gui::KeyEvent keyEvent(char c) {
  Gui::KeyRecord key;
  key.code = static_cast<std::uint8_t>(c);
  key.text[0] = c;
  return Gui::KeyEvent(0, 0, key, 0);
}

}  // namespace

TEST(WindowRouting, GrabsTakeEventsOfTheirKind) {
  TestWindow window;
  std::vector<std::string> log;
  Recorder tree(&window, -1, "tree", &log);
  Recorder dialog(&window, 1000, "dialog", &log);
  Recorder list(&dialog, -1, "list", &log);
  Recorder mouseGrabber(&window, -1, "mouseGrabber", &log);
  Recorder keyGrabber(&window, -1, "keyGrabber", &log);

  // A grab of all kinds sends both mouse and keyboard to dialog; the recorders without a grab must
  // log nothing.
  window.pushGrab(&dialog, Gui::kGrabAll);
  Gui::MouseEvent press(1, 1, 0, 0);
  window.mousePressEvent(press);
  Gui::KeyEvent key = keyEvent('a');
  window.keyPressEvent(key);
  EXPECT_EQ(log, (std::vector<std::string>{"dialog:press", "dialog:key"}));

  log.clear();
  // Each kind of event goes to the topmost grab that takes it. The keyboard grab ends up on top,
  // yet the mouse move passes it by and reaches mouseGrabber, and dialog below gets neither.
  window.pushGrab(&mouseGrabber, Gui::kGrabMouse);
  window.pushGrab(&keyGrabber, Gui::kGrabKeyboard);
  Gui::MouseEvent move(3, 4, 0, 0);
  window.mouseMoveEvent(move);
  Gui::KeyEvent release = keyEvent('b');
  window.keyReleaseEvent(release);
  EXPECT_EQ(log, (std::vector<std::string>{"mouseGrabber:move", "keyGrabber:keyup"}));
  // Key events carry the position of the last mouse move.
  EXPECT_EQ(release.getX(), 3);
  EXPECT_EQ(release.getY(), 4);
  EXPECT_EQ(window.getTopGrab(), &keyGrabber);

  window.removeGrab(&keyGrabber);
  window.removeGrab(&mouseGrabber);
  // list is a child of dialog and its grab lies above dialog's. Removing dialog's grab must take
  // the child's along, which leaves no grab at all.
  window.pushGrab(&list, Gui::kGrabAll);
  window.removeGrab(&dialog);
  EXPECT_FALSE(window.hasGrab());
  EXPECT_EQ(window.getTopGrab(), nullptr);
}

TEST(WindowRouting, QuickSecondPressNearbyIsADoubleClick) {
  TestWindow window;
  std::vector<std::string> log;
  Recorder target(&window, -1, "t", &log);
  struct Press {
    int x;
    int y;
    int button;
    int millisecondsAfterTheLast;
    const char* expected;
  };
  // The time between presses is that of their stamps: all are handled here
  // at once, seconds after the first of them happened.
  const std::vector<Press> presses = {
      {0, 0, 0, 0, "t:press"},     // the first press is never a double click
      {1, 0, 0, 100, "t:double"},  // 1 pixel away, same button
      {1, 0, 0, 10, "t:press"},    // a third quick press starts a new pair
      {3, 1, 0, 10, "t:press"},    // sqrt(5) > 2 pixels away
      {3, 1, 1, 10, "t:press"},    // other button
      {3, 1, 1, 10, "t:double"},  {5, 5, 0, 10, "t:press"},
      {5, 5, 0, 400, "t:press"},  // too late, though handled at once
      {5, 5, 0, 340, "t:double"},
  };
  // The delays add up to 890 milliseconds, so starting ten seconds back keeps every stamp in the
  // past.
  auto time = std::chrono::steady_clock::now() - std::chrono::seconds(10);
  for (const Press& press : presses) {
    log.clear();
    time += std::chrono::milliseconds(press.millisecondsAfterTheLast);
    Gui::MouseEvent event(press.x, press.y, press.button, 0);
    // Replaces the event's own time, so the result does not depend on how fast the loop runs.
    event.setTime(time);
    window.mousePressEvent(event);
    // A double click is delivered instead of a press, not in addition to it. The assertion also
    // protects the access to log[0].
    ASSERT_EQ(log.size(), 1u);
    // The last three rows bracket the time limit: 400 milliseconds is too late but begins a new
    // pair, which the press 340 milliseconds later completes.
    EXPECT_EQ(log[0], press.expected) << "press at " << press.x << "," << press.y;
  }
}

TEST(WindowRouting, OverlaysDrawAfterTheTreeInOrder) {
  TestWindow window;
  // Writes its id into the shared vector when drawn, so the vector shows the drawing order.
  struct Overlay : Gui::Object {
    Overlay(Gui::Object* parent, std::vector<int>* order, int id) : Gui::Object(parent, -1), order(order), id(id) {}
    void drawOverlayEvent() override { order->push_back(id); }
    std::vector<int>* order;
    int id;
  };
  std::vector<int> order;
  Overlay first(&window, &order, 1);
  Overlay second(&window, &order, 2);
  window.addOverlay(&first);
  window.addOverlay(&second);
  // Adding an overlay a second time is not ignored: it is drawn once for each time it was added.
  window.addOverlay(&first);
  window.drawWindow();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
  order.clear();
  // One call removes both entries of the overlay.
  window.removeOverlay(&first);
  window.drawWindow();
  EXPECT_EQ(order, (std::vector<int>{2}));
}

TEST(WindowRouting, ClippingStackIntersects) {
  Gui::Window::ClippingStack stack;
  // Each push stores the new rectangle cut down to the current one. Here 10 .. 110 and 50 .. 150
  // share 50 .. 110, which makes 60 in both directions.
  stack.push(10, 10, 100, 100);
  stack.push(50, 50, 100, 100);
  EXPECT_EQ(stack.current().x, 50);
  EXPECT_EQ(stack.current().y, 50);
  EXPECT_EQ(stack.current().width, 60);
  EXPECT_EQ(stack.current().height, 60);
  // Without any overlap the size becomes zero, never negative.
  stack.push(500, 0, 10, 10);
  EXPECT_EQ(stack.current().width, 0);
  EXPECT_EQ(stack.current().height, 0);
  // Two pops drop the empty rectangle and the 60 pixel one, which brings back the first at its
  // full size.
  stack.pop();
  stack.pop();
  EXPECT_EQ(stack.current().width, 100);
  stack.pop();
  EXPECT_TRUE(stack.empty());
  try {
    stack.pop();
    // Reached only if pop did not throw; FAIL then records the failure and leaves the test.
    FAIL();
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "Window::ClippingStack: attempting to pop from empty stack");
  }
}

TEST(WindowRouting, EventHelpers) {
  TestWindow window;
  Gui::Object object(&window, -1);
  object.setPosition(10, 20, true);
  object.setSize(30, 40);
  // The left and top edges belong to the object, the right and bottom ones do not: it covers x 10
  // .. 39 and y 20 .. 59.
  EXPECT_TRUE(Gui::MouseEvent(10, 20, 0, 0).isInside(&object));
  EXPECT_FALSE(Gui::MouseEvent(40, 20, 0, 0).isInside(&object));
  EXPECT_FALSE(Gui::MouseEvent(10, 60, 0, 0).isInside(&object));

  Gui::MouseEvent event(0, 0, 0, 0);
  testing::internal::CaptureStdout();
  event.printParticipants();
  event.addParticipant(&window);
  event.printParticipants();
  // The heading is printed even for an empty list, which is why it appears twice before the single
  // name.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "-- Participants\n-- Participants\nWindow\n");
}
