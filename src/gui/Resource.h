#pragma once

#include <map>
#include <memory>
#include <string>

#include "gui/ResourceEntry.h"

namespace Gui {

class Object;

// A table of named built-in resources. Derived tables register their entries
// and make drawable objects of them in load.
class Resource {
 public:
  Resource();
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;
  virtual ~Resource();

  virtual void load(Object* parent);

  // Null for a name that is not in the table.
  ResourceEntry* find(const std::string& name) const;
  const std::map<std::string, std::unique_ptr<ResourceEntry>>& getEntries() const { return mEntries; }

 protected:
  void add(std::unique_ptr<ResourceEntry> entry);

  std::map<std::string, std::unique_ptr<ResourceEntry>> mEntries;
};

}  // namespace Gui
