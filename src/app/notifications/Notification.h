#pragma once

namespace LMR::Notifications {

// Base of everything posted on the hub; a subscriber tells the kinds apart
// by their dynamic type.
class Notification {
 public:
  virtual ~Notification();
};

}  // namespace LMR::Notifications
