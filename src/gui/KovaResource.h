#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "gui/Resource.h"

namespace Gui {

class Font;
class Png;

// The application's built-in images and fonts. load makes one Png or Font per
// entry, a child of the given parent, owned by the table; the members stay
// null until then.
class KovaResource : public Resource {
 public:
  // One generated row: the six fields of an entry.
  struct Row {
    const char* name;
    const char* type;
    const char* argument;
    const char* header;
    const unsigned char* data;
    uint32_t size;
  };

  KovaResource();
  ~KovaResource() override;

  // A second load replaces the objects of the first.
  void load(Object* parent) override;

#include "gui/KovaResourceMembers.inc"

 private:
  using Slot = std::variant<Png**, Font**>;

  void release();

  static const Row kRows[];
  static const size_t kRowCount;
  const Slot mSlots[kEntryCount] = {
#include "gui/KovaResourceSlots.inc"
  };
};

}  // namespace Gui
