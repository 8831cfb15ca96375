/*
 * Keeps entries in an owning map keyed by their name: adding the same name again destroys the
 * earlier entry, and find lends a pointer.
 */
#include "gui/Resource.h"

namespace Gui {

Resource::Resource() = default;

Resource::~Resource() = default;

void Resource::load(Object*) {}

ResourceEntry* Resource::find(const std::string& name) const {
  const auto found = mEntries.find(name);
  return found == mEntries.end() ? nullptr : found->second.get();
}

void Resource::add(std::unique_ptr<ResourceEntry> entry) {
  const std::string name = entry->name;
  mEntries[name] = std::move(entry);
}

}  // namespace Gui
