#pragma once

#include "app/notifications/Notification.h"

namespace LMR {

// Posted after the preferences were confirmed and the settings file written;
// the receivers read the keys they follow from the settings store.
class PreferencesChanged : public Notifications::Notification {
 public:
  ~PreferencesChanged() override;
};

}  // namespace LMR
