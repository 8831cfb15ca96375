/*
 * Creates, fills and serializes atom records whose payload is heap memory. The owned flag decides
 * whether a payload may be written, copied out or freed, and the size fields must agree with it.
 * An optional counter follows allocations and releases. Payload memory has to be allocated before
 * the setters can fill it.
 */
#include "clips/quicktime/NuqAtomRecord.h"

#include "base/LogFrontEnds.h"
#include "clips/qtmeta/BigEndian.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Nuq {

// Overwrites the payload pointer without freeing it, so a record that owns memory has to release
// it first.
void initAtomType(t_atom& atom, uint32_t type) {
  atom.size = 8;
  atom.largeSize = 0;
  atom.type = type;
  atom.payload = nullptr;
  atom.owned = 0;
}

void initAtom(t_atom& atom, const char (&type)[5]) { initAtomType(atom, fourCC(type)); }

// Returns null when memory is short; otherwise the caller must delete the record.
t_atom* newAtom(const char (&type)[5]) {
  auto* atom = new (std::nothrow) t_atom;
  if (atom != nullptr) initAtom(*atom, type);
  return atom;
}

namespace {

bool ownPayload(t_atom& atom, uint64_t n, t_atom_mallocs* counter) {
  atom.payload = static_cast<unsigned char*>(std::malloc(n));
  if (atom.payload == nullptr) return false;
  atom.owned = 1;
  if (counter != nullptr) {
    ++counter->live;
    ++counter->allocations;
    // The byte total and the allocation count only grow; live alone goes down again in
    // dropPayload.
    counter->bytes += static_cast<uint32_t>(n);
  }
  return true;
}

void dropPayload(t_atom& atom, t_atom_mallocs* counter) {
  if (atom.owned == 0) return;
  std::free(atom.payload);
  atom.payload = nullptr;
  atom.owned = 0;
  if (counter != nullptr) --counter->live;
}

}  // namespace

void allocAtomData(t_atom& atom, uint32_t n, t_atom_mallocs* counter) {
  if (n == 0) return;
  // A payload that already has the right size is kept together with its old contents; new memory
  // is not cleared either.
  if (atom.owned != 0 && atom.largeSize == 0 && atom.size == n + 8) return;
  dropPayload(atom, counter);
  atom.largeSize = 0;
  if (ownPayload(atom, n, counter)) atom.size = n + 8;
}

void allocLargeAtomData(t_atom& atom, uint64_t n, t_atom_mallocs* counter) {
  dropPayload(atom, counter);
  // A size of 1 tells readers to look for the 64-bit size behind the type. For n = 100 that size
  // is 116.
  atom.size = 1;
  atom.largeSize = n + 16;
  ownPayload(atom, n, counter);
}

void freeAtomData(t_atom& atom, t_atom_mallocs* counter) {
  if (atom.owned == 0) {
    logDebug("atom struct was not malloced");
    return;
  }
  dropPayload(atom, counter);
  // Back to an empty atom of 8 bytes with the same type, ready for another allocation.
  initAtomType(atom, atom.type);
}

// The destination must have room for the full atom size, which is also returned. Without an owned
// payload only the header is written, though the returned size is the same.
uint64_t serializeAtom(const t_atom& atom, unsigned char* destination) {
  writeBigEndian32(destination + 4, atom.type);
  if (atom.largeSize != 0) {
    writeBigEndian32(destination, 1);
    writeBigEndian64(destination + 8, atom.largeSize);
    if (atom.owned != 0 && atom.largeSize > 16) std::memcpy(destination + 16, atom.payload, atom.largeSize - 16);
    return atom.largeSize;
  }
  writeBigEndian32(destination, atom.size);
  if (atom.owned != 0 && atom.size > 8) std::memcpy(destination + 8, atom.payload, atom.size - 8);
  return atom.size;
}

void NuqQtAtomCopyDataFromTemplate(t_atom& atom, const void* source, size_t n) {
  // A source shorter than the payload is accepted, and the rest of the payload stays as it was.
  if (atom.owned == 0 || atomPayloadSize(atom) < n) {
    logError("NuqQtAtomCopyDataFromTemplate failed, wrong atom size!");
    return;
  }
  std::memcpy(atom.payload, source, n);
}

void setAtomTimes(t_atom& atom, uint32_t seconds) {
  // Two 32-bit values at offsets 4 and 8 end at byte 12; a smaller payload is left alone without a
  // message.
  if (atom.owned == 0 || atomPayloadSize(atom) < 12) return;
  writeBigEndian32(atom.payload + 4, seconds);
  writeBigEndian32(atom.payload + 8, seconds);
}

void setAtomWords16(t_atom& atom, size_t firstOffset, size_t secondOffset, uint16_t first, uint16_t second) {
  // The later of the two words must fit as well: offsets 32 and 34 need at least 36 bytes.
  if (atom.owned == 0 || atomPayloadSize(atom) < std::max(firstOffset, secondOffset) + 2) return;
  writeBigEndian16(atom.payload + firstOffset, first);
  writeBigEndian16(atom.payload + secondOffset, second);
}

}  // namespace Nuq
