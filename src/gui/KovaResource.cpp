#include "gui/KovaResource.h"

#include <cstdlib>

#include "gui/Font.h"
#include "gui/Png.h"

namespace Gui {

namespace {

template <typename... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};
template <typename... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

}  // namespace

KovaResource::KovaResource() {
  for (size_t i = 0; i < kRowCount; ++i) {
    const Row& row = kRows[i];
    auto entry = std::make_unique<ResourceEntry>();
    entry->name = row.name;
    entry->type = row.type;
    entry->argument = row.argument;
    entry->header = row.header;
    entry->data = row.data;
    entry->size = row.size;
    add(std::move(entry));
  }
}

KovaResource::~KovaResource() { release(); }

void KovaResource::release() {
  for (const Slot& slot : mSlots) {
    std::visit([](auto member) {
      delete *member;
      *member = nullptr;
    }, slot);
  }
}

// Each object is stored before it decodes, so one that fails is still owned.
// Images are decoded on first use and fonts render their characters as they
// are drawn, so start-up pays only for what its first picture shows.
void KovaResource::load(Object* parent) {
  release();
  for (size_t i = 0; i < kRowCount; ++i) {
    const ResourceEntry* entry = find(kRows[i].name);
    std::visit(Overloaded{[&](Png** member) {
                            *member = new Png(parent);
                            (*member)->loadMemoryOnUse(entry->data, static_cast<int>(entry->size), false);
                          },
                          [&](Font** member) {
                            *member = new Font(parent);
                            (*member)->load(entry->data, static_cast<int>(entry->size),
                                            std::atoi(entry->argument.c_str()));
                          }},
               mSlots[i]);
  }
}

}  // namespace Gui
