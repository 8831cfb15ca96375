#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "app/notifications/Notification.h"

namespace LMR::Notifications {

// The process-wide notification hub. Posting runs every connected slot at
// once, in connection order, on the posting thread. Subscribers that derive
// from boost::signals2::trackable and bind themselves are disconnected when
// they go.
class Hub {
 public:
  using Signal = boost::signals2::signal<void(boost::shared_ptr<Notification>)>;

  static Hub& instance();

  Hub() = default;
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;
  virtual ~Hub();

  boost::signals2::connection connect(const Signal::slot_type& slot);
  void post(boost::shared_ptr<Notification> notification);

 private:
  Signal mSignal;
};

}  // namespace LMR::Notifications
