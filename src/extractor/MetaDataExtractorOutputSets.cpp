/*
 * Forwards the extractor's output-set calls to its outputSets member and adds the current lens
 * section bounds where groups are filtered or filled, so callers need not pass them.
 */
#include "extractor/MetaDataExtractor.h"
#include "metadata/MetaDataGroup.h"

std::vector<MetaDataGroup> MetaDataExtractor::getCatalogueGroups(const std::string& outputSet) const {
  return outputSets.getCatalogueGroups(outputSet);
}

void MetaDataExtractor::storeCatalogueGroups(const std::string& outputSet, const std::vector<MetaDataGroup>& groups) {
  outputSets.storeCatalogueGroups(outputSet, groups);
}

void MetaDataExtractor::removeCatalogueGroups(const std::string& outputSet) {
  outputSets.removeCatalogueGroups(outputSet);
}

// Comes before filterGroups, as in writeSequenceRow, which loads a set and then filters.
void MetaDataExtractor::loadEntryFilter(const std::vector<MetaDataGroup>& groups) { outputSets.loadEntryFilter(groups); }

void MetaDataExtractor::filterGroups(std::vector<MetaDataGroup>& groups) {
  outputSets.filterGroups(groups, lensSectionFirst, lensSectionLast);
}

void MetaDataExtractor::fillGroups(std::vector<MetaDataGroup>& groups, const std::string& outputSet) {
  outputSets.fillGroups(groups, outputSet, lensSectionFirst, lensSectionLast);
}

// Called on the class and not on outputSets, so a loaded filter plays no part.
void MetaDataExtractor::pickMasterTimecode(std::vector<MetaDataGroup>& groups) {
  OutputSetCatalogue::pickMasterTimecode(groups);
}
