#include "app/notifications/PreferencesChanged.h"

namespace LMR {

PreferencesChanged::~PreferencesChanged() = default;

}  // namespace LMR
