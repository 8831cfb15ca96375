#include "app/notifications/Hub.h"

namespace LMR::Notifications {

Hub& Hub::instance() {
  // Made on first use, so a subscriber built by another static initialiser
  // never finds it unconstructed.
  static Hub hub;
  return hub;
}

Hub::~Hub() = default;

boost::signals2::connection Hub::connect(const Signal::slot_type& slot) {
  return mSignal.connect(slot, boost::signals2::at_back);
}

void Hub::post(boost::shared_ptr<Notification> notification) { mSignal(notification); }

}  // namespace LMR::Notifications
