#include <gtest/gtest.h>

#include "extractor/MetaDataExtractor.h"
#include "metadata/MetaDataGroup.h"

namespace {

MetaDataGroup lensGroup() {
  MetaDataGroup group("Lens Information");
  for (const char* name : {"Lens Model", "Lens Focus Distance", "Lens Iris", "Lens Linear Iris"})
    group.entries.emplace_back(name, "--", "", "", MetaDataEntry::Attributes{});
  return group;
}

}  // namespace

// Readers refine groups through the owner's interface; the filter they get is
// the stored output set, and the extractor's own lens borders follow it.
TEST(ExtractorOutputSets, ReadersFillGroupsThroughTheOwner) {
  MetaDataExtractor extractor;
  extractor.setLensSectionBorders("Lens Focus Distance", "Lens Linear Iris");
  MetaDataGroup unwanted("Lens Information");
  unwanted.entries = {lensGroup().entries[1], lensGroup().entries[3]};
  extractor.storeCatalogueGroups("UnwantedForKorin", {unwanted});

  std::vector<MetaDataGroup> groups = {lensGroup()};
  MetaDataInterface& owner = extractor;
  owner.fillGroups(groups, "Primary");
  EXPECT_EQ(groups[0].entries.size(), 4u);

  owner.fillGroups(groups, "UnwantedForKorin");
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0].entries.size(), 2u);
  EXPECT_EQ(groups[0].entries[1].name, "Lens Iris");
  EXPECT_EQ(extractor.getLensSectionBorders(), std::make_pair(std::string("Lens Iris"), std::string("Lens Iris")));
}
