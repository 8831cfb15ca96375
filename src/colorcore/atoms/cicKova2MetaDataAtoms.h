#pragma once

#include <memory>

#include "colorcore/cores/cicLookAtoms.h"

namespace CameraImageCore {

class Kova2ImageCore;
class Kova2KovaRawVideoLutHandler;
class Kova2MetaDataHandler;

// The look metadata atoms an image core exchanges with clips, by key: one
// handler per atom kind, chosen by the exact key text. Failures are
// CicSignal: 13 for a key that names no atom.
class Kova2MetaDataAtoms : public LookAtoms {
 public:
  static constexpr int kHandlers = 7;

  explicit Kova2MetaDataAtoms(Kova2ImageCore& core);
  ~Kova2MetaDataAtoms() override;
  Kova2MetaDataAtoms(const Kova2MetaDataAtoms&) = delete;
  Kova2MetaDataAtoms& operator=(const Kova2MetaDataAtoms&) = delete;

  // A refused atom changes nothing.
  void read(const char* key, const void* buffer, unsigned size) override;
  // 0 for a ".master" 3D LUT atom while the target is Rec. 709, which has
  // no such atom.
  unsigned size(const char* key) override;
  // The buffer holds size(key) bytes; a ".master" 3D LUT atom of a Rec. 709
  // target is refused with 3.
  void write(const char* key, void* buffer) override;
  // Every handler's reset in order; the first failure stops.
  void resetAll() override;

  int rawTargetColorSpaceIndex(const void* buffer, unsigned size) const override;
  unsigned rawDesignBlockSize() override;
  void writeRawDesignBlock(void* buffer) override;
  void setRawDesignBlock(const void* data, unsigned length) override;

 private:
  // Which handler a key selects and how a 3D LUT atom is formed for it.
  struct Selection;
  Selection select(const char* key) const;
  // The handler, with its Rec. 709 form set for a size or a write.
  Kova2MetaDataHandler& prepare(const Selection& selection);

  Kova2ImageCore& core_;
  std::unique_ptr<Kova2MetaDataHandler> handlers_[kHandlers];
  Kova2KovaRawVideoLutHandler* raw_;
};

}  // namespace CameraImageCore
