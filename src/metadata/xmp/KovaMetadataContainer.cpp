/*
 * Starts a container with its two preset members marked as set and stores texts as owned copies.
 */
#include "metadata/xmp/KovaMetadataContainer.h"

namespace Kmc {

KovaMetadataContainer::KovaMetadataContainer() {
  screenAreaCenter.set = true;
  screenAreaWidth.set = true;
}

KovaMetadataContainer::~KovaMetadataContainer() = default;

void KovaMetadataContainer::setText(Field<std::string>& member, const char* text) {
  if (text == nullptr) return;
  // If this allocation throws, the member still has its old text and flag.
  std::string copy = text;
  member.value = std::move(copy);
  member.set = true;
}

}  // namespace Kmc
