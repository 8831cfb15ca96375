/*
 * Keeps two process-wide tables, LUT formats by display name and colour-space ids by name. Both
 * start empty and are filled by their fill functions, which do their work once however often they
 * are called. The lookups take no lock, so fill the tables before other threads read them.
 */
#include "extractor/LutFormatTables.h"

#include <OpenColorIO/OpenColorIO.h>

#include <mutex>

namespace OCIO = OCIO_NAMESPACE;

namespace {

LutFormatTable& formats() {
  static LutFormatTable table;
  return table;
}

ColorSpaceTable& colorSpaces() {
  static ColorSpaceTable table;
  return table;
}

}  // namespace

const LutFormatTable& lutFormatTable() { return formats(); }

const ColorSpaceTable& colorSpaceTable() { return colorSpaces(); }

std::pair<std::set<int>, std::string> lutFormatDisplayName(const std::string& formatName) {
  static const std::map<std::string, std::pair<std::set<int>, std::string>> rules = {
      {"flame", {{16, 17, 32, 33}, "Autodesk"}},
      {"lustre", {{17, 33, 65}, "Autodesk Lustre"}},
      {"cinespace", {{33}, "Cinespace"}},
      {"houdini", {{33}, "Houdini"}},
      {"iridas_itx", {{33}, "Iridas (ITX)"}},
      {"iridas_cube", {{16, 17, 32, 33, 64, 65}, "Iridas"}},
      {"truelight", {{16, 32, 64}, "Filmlight"}},
  };
  const auto rule = rules.find(formatName);
  // A format without a rule is offered at size 33 under its own name.
  return rule != rules.end() ? rule->second : std::make_pair(std::set<int>{33}, formatName);
}

void fillLutFormatTable() {
  static std::once_flag filled;
  std::call_once(filled, [] {
    for (int i = 0; i < OCIO::Baker::getNumFormats(); ++i) {
      const std::string name = OCIO::Baker::getFormatNameByIndex(i);
      // This format is left out of the table, although lutFormatDisplayName still answers for it.
      if (name == "iridas_itx") continue;
      auto [sizes, displayName] = lutFormatDisplayName(name);
      LutExportSettings row;
      row.displayName = displayName;
      row.formatName = name;
      row.extension = OCIO::Baker::getFormatExtensionByIndex(i);
      row.lutSizes = sizes;
      // The display name is the key, so a later format with the same display name would replace
      // the earlier row.
      formats()[displayName] = row;
    }
  });
}

void fillColorSpaceTable() {
  static std::once_flag filled;
  std::call_once(filled, [] {
    colorSpaces().insert({{"REC-709", 0},
                          {"REC-2020", 1},
                          {"P3-DCI", 2},
                          {"P3-D65", 3},
                          {"P3-D60", 4},
                          {"REC-2100-PQ", 5},
                          {"REC-2100-HLG", 6}});
  });
}

std::string colorSpaceNameForId(int id) {
  // The table is keyed by name, so an id needs a walk through it. An unknown id gives an empty
  // string, which exportLut3d treats as a refusal.
  for (const auto& [name, value] : colorSpaceTable())
    if (value == id) return name;
  return std::string();
}
