/*
 * Carries the steps the atom handlers share: finding a registry entry by its name, and moving
 * lists of look parameters between float arrays and the core. The registry searches give an index
 * or throw, so callers need no check for a missing entry. Ids and values run in parallel:
 * values[i] belongs to ids[i], and both must hold count entries.
 */
#include "colorcore/atoms/cicKova2MetaDataHandler.h"

#include <cmath>

#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

namespace CameraImageCore {

namespace {

constexpr const char* kMetaDataWhere = CIC_WHERE("cicKova2MetaDataHandler", 63);

}  // namespace

Kova2MetaDataHandler::Kova2MetaDataHandler(Kova2ImageCore& core) : core_(core) {}

Kova2MetaDataHandler::~Kova2MetaDataHandler() = default;

int Kova2MetaDataHandler::colorSpaceByPrefix(const std::string& text) const {
  for (int i = 0; i < ColorSpaces::kCount; ++i) {
    const DisplayColorSpace* entry = core_.colorSpace(i);
    // A null entry is stepped over and the search goes on, so a gap does not hide the entries
    // after it.
    if (entry != nullptr && entry->matchesPrefix(text.c_str(), 0)) return i;
  }
  throw CicSignal(15, kMetaDataWhere, "Unknown target color space name!");
}

int Kova2MetaDataHandler::colorSpaceBySuffix(const std::string& text, int skip) const {
  for (int i = 0; i < ColorSpaces::kCount; ++i) {
    const DisplayColorSpace* entry = core_.colorSpace(i);
    if (entry != nullptr && entry->hasName(text.c_str(), skip)) return i;
  }
  throw CicSignal(15, kMetaDataWhere, "Unknown target color space name!");
}

unsigned Kova2MetaDataHandler::colorSpaceNameLength(int index) const {
  // The entry is used without a null check, so index must name an existing one, such as a result
  // of the searches above.
  return static_cast<unsigned>(core_.colorSpace(index)->nameLength());
}

// A value that is no number would reach the core as its range's end.
void Kova2MetaDataHandler::requireFiniteValues(const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) throw CicSignal(3, kMetaDataWhere, "Illegal value of a look parameter!");
  }
}

void Kova2MetaDataHandler::setParameters(const int* ids, const float* values, int count) {
  requireFiniteValues(values, count);
  for (int i = 0; i < count; ++i) core_.setParameter(ids[i], values[i]);
}

void Kova2MetaDataHandler::getParameters(const int* ids, float* values, int count) {
  for (int i = 0; i < count; ++i) {
    double value = 0.0;
    const int code = core_.getParameter(ids[i], value);
    // The throw ends the loop midway: if the third id fails, values[0] and values[1] are already
    // filled.
    if (code != 0) throw CicSignal(code, kMetaDataWhere, "Error by reading a look parameter!");
    values[i] = static_cast<float>(value);
  }
}

void Kova2MetaDataHandler::resetParameters(const int* ids, int count) {
  for (int i = 0; i < count; ++i) core_.resetParameter(ids[i]);
}

}  // namespace CameraImageCore
