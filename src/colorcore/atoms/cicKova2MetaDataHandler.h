#pragma once

#include <cstdint>
#include <string>

namespace CameraImageCore {

class AtomBytes;
class Kova2ImageCore;

// Reads and writes one kind of look metadata atom of a clip for its image
// core. A read checks the whole atom into temporaries before it applies
// anything, so a refused atom leaves the core's look exactly as it was.
// Failures are CicSignal; the core turns them into codes.
class Kova2MetaDataHandler {
 public:
  explicit Kova2MetaDataHandler(Kova2ImageCore& core);
  virtual ~Kova2MetaDataHandler();
  Kova2MetaDataHandler(const Kova2MetaDataHandler&) = delete;
  Kova2MetaDataHandler& operator=(const Kova2MetaDataHandler&) = delete;

  // Writes the whole atom into a buffer of atomSize bytes.
  virtual void write(void* buffer) = 0;
  // size is the atom's real size; 0 (unknown) is refused.
  virtual void read(const void* buffer, unsigned size) = 0;
  // This atom kind's values back to their defaults in the core.
  virtual void reset() = 0;
  virtual unsigned headerSize() const = 0;
  virtual unsigned atomSize() { return headerSize(); }

 protected:
  Kova2ImageCore& core() { return core_; }
  const Kova2ImageCore& core() const { return core_; }

  // The first registry entry whose name (or second name) is a prefix of the
  // text; CicSignal 15 "Unknown target color space name!" when none is.
  int colorSpaceByPrefix(const std::string& text) const;
  // The first entry whose name without its first `skip` characters equals
  // the text; CicSignal 15 as above.
  int colorSpaceBySuffix(const std::string& text, int skip) const;
  // The name length of registry entry index.
  unsigned colorSpaceNameLength(int index) const;

  // Values read from an atom are set one by one; a value the core refuses
  // (outside its range) is reported by the core and skipped.
  // Refuses the atom (code 3) when a value is no finite number; call it
  // before the atom changes anything.
  static void requireFiniteValues(const float* values, int count);
  void setParameters(const int* ids, const float* values, int count);
  void getParameters(const int* ids, float* values, int count);
  void resetParameters(const int* ids, int count);

 private:
  Kova2ImageCore& core_;
};

}  // namespace CameraImageCore
