#pragma once

#include <memory>

namespace CameraImageCore {

class Kova2ImageCore;

// The look metadata atoms an image core exchanges with clips, as the core
// sees them: by key, and the raw clips' 3D LUT atom with its design block.
// Failures are CicSignal; the core turns them into codes.
class LookAtoms {
 public:
  virtual ~LookAtoms() = default;

  // A refused atom changes nothing.
  virtual void read(const char* key, const void* buffer, unsigned size) = 0;
  virtual unsigned size(const char* key) = 0;
  // The buffer holds size(key) bytes.
  virtual void write(const char* key, void* buffer) = 0;
  // Every atom kind's values back to their defaults; the first failure stops.
  virtual void resetAll() = 0;

  // The target colour space a raw 3D LUT atom names (registry index).
  virtual int rawTargetColorSpaceIndex(const void* buffer, unsigned size) const = 0;
  virtual unsigned rawDesignBlockSize() = 0;
  virtual void writeRawDesignBlock(void* buffer) = 0;
  virtual void setRawDesignBlock(const void* data, unsigned length) = 0;
};

// The atoms of a core, each kind read and written through the core. Defined
// with the atoms, so that the core need not know them.
std::unique_ptr<LookAtoms> makeLookAtoms(Kova2ImageCore& core);

}  // namespace CameraImageCore
