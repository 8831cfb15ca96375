/*
 * Defines the event base's destructor and prints recorded participants by target name, in
 * recording order.
 */
#include "gui/Event.h"

#include <cstdio>

namespace Gui {

Event::~Event() = default;

void Event::printParticipants() const {
  std::printf("-- Participants\n");
  for (const EventTarget* participant : mParticipants) std::printf("%s\n", participant->getTargetName().c_str());
}

}  // namespace Gui
