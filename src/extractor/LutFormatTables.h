#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

#include "extractor/LutExportSettings.h"

// The process-wide tables of the LUT formats the extractor offers (by display
// name) and of the target colour spaces (name to id). Both are empty until
// they are filled, which happens once per process whichever thread asks
// first; afterwards they are only read.
using LutFormatTable = std::map<std::string, LutExportSettings>;
using ColorSpaceTable = std::map<std::string, int>;

const LutFormatTable& lutFormatTable();
const ColorSpaceTable& colorSpaceTable();

// One row per format the OpenColorIO baker writes, except "iridas_itx".
void fillLutFormatTable();
void fillColorSpaceTable();
// Empty for an id that no colour space has.
std::string colorSpaceNameForId(int id);

// The offered sizes and the display name of a baker format; a format the
// rules do not know is offered at 33 under its own name.
std::pair<std::set<int>, std::string> lutFormatDisplayName(const std::string& formatName);
