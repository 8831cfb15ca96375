#pragma once

#include <vector>

#include "gui/EventTarget.h"

namespace Gui {

// Base of input events: an accepted flag that stops the forwarding to further
// siblings, and the objects that recorded that they took part in handling.
class Event {
 public:
  virtual ~Event();

  void accept() { mAccepted = true; }
  bool isAccepted() const { return mAccepted; }

  void addParticipant(EventTarget* object) { mParticipants.push_back(object); }
  bool hasParticipants() const { return !mParticipants.empty(); }
  std::vector<EventTarget*> getParticipants() const { return mParticipants; }
  void printParticipants() const;

 private:
  bool mAccepted = false;
  std::vector<EventTarget*> mParticipants;
};

}  // namespace Gui
