#include "app/notifications/Notification.h"

namespace LMR::Notifications {

Notification::~Notification() = default;

}  // namespace LMR::Notifications
