/*
 * Provides an object that logs each mouse and key event reaching it as "name:kind", so that tests
 * can check which objects an event visits and in what order.
 */
#pragma once

#include <string>
#include <vector>

#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/Window.h"

#include "support/gui/TestWindow.h"

namespace GuiTest {

// Records what reaches it; accepts events when told to.
class Recorder : public Gui::Object {
 public:
  // The log is borrowed and must outlive the recorder; with a null log, events are still handled
  // but not written down.
  Recorder(Gui::Object* parent, int layer, std::string name, std::vector<std::string>* log)
      : Gui::Object(parent, layer), mLog(log) {
    mName = std::move(name);
  }

  void mousePressEvent(Gui::MouseEvent& event) override { record("press", event); }
  void mouseDoubleClickEvent(Gui::MouseEvent& event) override { record("double", event); }
  void mouseReleaseEvent(Gui::MouseEvent& event) override { record("release", event); }
  void mouseMoveEvent(Gui::MouseEvent& event) override { record("move", event); }
  void mouseWheelEvent(Gui::MouseEvent& event) override { record("wheel", event); }
  void keyPressEvent(Gui::KeyEvent& event) override { record("key", event); }
  void keyReleaseEvent(Gui::KeyEvent& event) override { record("keyup", event); }

  // With both flags false an event passes through unchanged. Participating only adds the recorder
  // to the event and does not accept it.
  bool accepting = false;
  bool participating = false;

 private:
  template <typename EventType>
  void record(const char* kind, EventType& event) {
    if (mLog) mLog->push_back(mName + ":" + kind);
    if (participating) event.addParticipant(this);
    if (accepting) event.accept();
  }

  std::vector<std::string>* mLog;
};

}  // namespace GuiTest
