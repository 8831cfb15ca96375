#include "gui/Event.h"

#include <cstdio>

#include "gui/Object.h"

namespace Gui {

Event::~Event() = default;

void Event::printParticipants() const {
  std::printf("-- Participants\n");
  for (Object* participant : mParticipants) std::printf("%s\n", participant->getName().c_str());
}

}  // namespace Gui
