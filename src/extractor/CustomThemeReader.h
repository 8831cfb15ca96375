#pragma once

#include <string>
#include <vector>

class MetaDataGroup;
class MetaDataInterface;

// A custom metadata theme: each named "MetaDataTheme" of the root's
// "MetaDataStripSet" becomes a group of its named "MetaDataEntry" rows (names
// trimmed, values empty). Reports go to the owner.
class CustomThemeReader {
 public:
  explicit CustomThemeReader(MetaDataInterface& owner) : owner(owner) {}

  // source is a file path when fromFile is set, else the XML text. On
  // failure, reported at level 4, groups stay empty and ok is false.
  void readCustomTheme(std::vector<MetaDataGroup>& groups, const std::string& source, bool fromFile, bool& ok);
  void readCustomTheme(std::vector<MetaDataGroup>& groups, const std::string& source, bool fromFile);

 private:
  MetaDataInterface& owner;
};
