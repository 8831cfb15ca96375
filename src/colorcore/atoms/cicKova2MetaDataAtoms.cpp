/*
 * Routes each request for a metadata atom to the handler behind its key. The key table gives a
 * slot and, for 3D LUT atoms, a form; prepare turns the form into the handler's Rec. 709 flag
 * before a size request or a write. The raw handler can also be reached directly, for its colour
 * space and design block. The handlers share the core's state, so reading one atom can change what
 * another will write.
 */
#include "colorcore/atoms/cicKova2MetaDataAtoms.h"

#include <cstring>

#include "colorcore/atoms/cicKova2CdlParamHandler.h"
#include "colorcore/atoms/cicKova2KovaRawVideoLutHandler.h"
#include "colorcore/atoms/cicKova2LookFileInfoHandler.h"
#include "colorcore/atoms/cicKova2LookParamHandler.h"
#include "colorcore/atoms/cicKova2LookParamV2Handler.h"
#include "colorcore/atoms/cicKova2VideoCdlLutHandler.h"
#include "colorcore/atoms/cicKova2VideoLutHandler.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

#define ATOMS_WHERE(line) CIC_WHERE("cicKova2ImageCore", line)

// Handler slots, in the order the core creates them.
enum Slot { kVideoParam, kVideoLut, kVideoCdlLut, kCdl, kInformation, kVideoParamV2, kRaw };
// How a 3D LUT atom is formed: not one, the Rec. 709 companion of a non-Rec. 709
// target, or the look in its own target (".master").
enum Form { kPlain, kCompanion, kMaster };

// A form other than kPlain may only go with a slot whose handler is a Kova2LutHandler, because
// prepare casts on the strength of it.
struct KeyEntry {
  const char* key;
  Slot slot;
  Form form;
};

constexpr KeyEntry kKeys[] = {
    {"com.kova.camera.look.video_param", kVideoParam, kPlain},
    {"com.kova.camera.look.lut3d", kVideoLut, kCompanion},
    {"com.kova.camera.look.lut3d.master", kVideoLut, kMaster},
    {"com.kova.camera.look.lut3d_with_cdl", kVideoCdlLut, kCompanion},
    {"com.kova.camera.look.lut3d_with_cdl.master", kVideoCdlLut, kMaster},
    {"com.apple.proapps.color.asc-cdl", kCdl, kPlain},
    {"com.kova.camera.look.information", kInformation, kPlain},
    {"com.kova.camera.look.video_param_with_target_colorspace", kVideoParamV2, kPlain},
    {"com.kova.camera.look.video_param_v2", kVideoParamV2, kPlain},
    {"com.kova.kovaraw.lut3d", kRaw, kPlain},
};

}  // namespace

struct Kova2MetaDataAtoms::Selection {
  int slot;
  int form;
};

Kova2MetaDataAtoms::Kova2MetaDataAtoms(Kova2ImageCore& core) : core_(core) {
  handlers_[kVideoParam] = std::make_unique<Kova2LookParamHandler>(core);
  handlers_[kVideoLut] = std::make_unique<Kova2VideoLutHandler>(core);
  handlers_[kVideoCdlLut] = std::make_unique<Kova2VideoCdlLutHandler>(core);
  handlers_[kCdl] = std::make_unique<Kova2CdlParamHandler>(core);
  handlers_[kInformation] = std::make_unique<Kova2LookFileInfoHandler>(core);
  handlers_[kVideoParamV2] = std::make_unique<Kova2LookParamV2Handler>(core);
  auto raw = std::make_unique<Kova2KovaRawVideoLutHandler>(core);
  // raw_ only observes; the slot owns the handler. The pointer must be taken before the move,
  // which leaves raw empty.
  raw_ = raw.get();
  handlers_[kRaw] = std::move(raw);
}

Kova2MetaDataAtoms::~Kova2MetaDataAtoms() = default;

Kova2MetaDataAtoms::Selection Kova2MetaDataAtoms::select(const char* key) const {
  if (key != nullptr) {
    // Keys must match in full, since several begin with another key, such as the LUT keys and
    // their .master forms. A null key ends in the same error as an unknown one.
    for (const KeyEntry& entry : kKeys) {
      if (std::strcmp(entry.key, key) == 0) return {entry.slot, entry.form};
    }
  }
  throw CicSignal(13, ATOMS_WHERE(520), "Unknown meta data atom key");
}

Kova2MetaDataHandler& Kova2MetaDataAtoms::prepare(const Selection& selection) {
  Kova2MetaDataHandler& handler = *handlers_[selection.slot];
  if (selection.form != kPlain) {
    const bool rec709Target = core_.targetColorSpace() == core_.colorSpace(ColorSpaceIndex::kRec1886);
    // The flag is set on each call because two keys share one handler. With another target the
    // plain key gives true and .master false; with a Rec. 709 target the plain key gives false, as
    // the look's own target is already the right one.
    static_cast<Kova2LutHandler&>(handler).setRec709Form(selection.form == kCompanion && !rec709Target);
  }
  return handler;
}

// The form plays no part in reading: the atom itself names its colour space, so both keys of a LUT
// handler read alike.
void Kova2MetaDataAtoms::read(const char* key, const void* buffer, unsigned size) {
  handlers_[select(key).slot]->read(buffer, size);
}

unsigned Kova2MetaDataAtoms::size(const char* key) {
  const Selection selection = select(key);
  // A Rec. 709 look has no .master atom, since the plain key already holds it. The size 0 says so
  // without an error, whereas write throws for the same case.
  if (selection.form == kMaster && core_.targetColorSpace() == core_.colorSpace(ColorSpaceIndex::kRec1886)) {
    return 0;
  }
  return prepare(selection).atomSize();
}

void Kova2MetaDataAtoms::write(const char* key, void* buffer) {
  const Selection selection = select(key);
  if (selection.form == kMaster && core_.targetColorSpace() == core_.colorSpace(ColorSpaceIndex::kRec1886)) {
    throw CicSignal(3, ATOMS_WHERE(560), "This metadata atom does not exist for rec709d65");
  }
  // Checked after the key and the form, so an unknown key or a .master atom that does not exist is
  // reported first even with a null buffer.
  if (buffer == nullptr) throw CicSignal(3, ATOMS_WHERE(562), "Illegal size of metadata buffer!");
  prepare(selection).write(buffer);
}

void Kova2MetaDataAtoms::resetAll() {
  // The handlers' resets overlap: both the second video parameter handler and the raw one set the
  // target colour space, to the same kRec1886.
  for (const auto& handler : handlers_) handler->reset();
}

int Kova2MetaDataAtoms::rawTargetColorSpaceIndex(const void* buffer, unsigned size) const {
  return raw_->targetColorSpaceIndex(buffer, size);
}

unsigned Kova2MetaDataAtoms::rawDesignBlockSize() { return raw_->designBlockSize(); }

// Ask rawDesignBlockSize first: it gives the room needed, and 0 means that this call would throw
// for lack of design data.
void Kova2MetaDataAtoms::writeRawDesignBlock(void* buffer) { raw_->writeDesignBlock(buffer); }

void Kova2MetaDataAtoms::setRawDesignBlock(const void* data, unsigned length) { raw_->setDesignBlock(data, length); }

std::unique_ptr<LookAtoms> makeLookAtoms(Kova2ImageCore& core) { return std::make_unique<Kova2MetaDataAtoms>(core); }

}  // namespace CameraImageCore
