#pragma once

#include "clips/quicktime/NuqAtom.h"

#include <cstddef>
#include <cstdint>

namespace Nuq {

// Payload allocations of the writer's atom records, shared by the writers of
// one owner: live payloads, and allocations and bytes since the last reset.
struct t_atom_mallocs {
  uint32_t live = 0;
  uint32_t allocations = 0;
  uint32_t bytes = 0;
};

void initAtom(t_atom& atom, const char (&type)[5]);
t_atom* newAtom(const char (&type)[5]);
void initAtomType(t_atom& atom, uint32_t type);
// Ensures an owned payload of n bytes (reused when the size is unchanged).
void allocAtomData(t_atom& atom, uint32_t n, t_atom_mallocs* counter);
// The same in the 64-bit header form.
void allocLargeAtomData(t_atom& atom, uint64_t n, t_atom_mallocs* counter);
void freeAtomData(t_atom& atom, t_atom_mallocs* counter);
// Writes header and owned payload at destination; returns the bytes written.
uint64_t serializeAtom(const t_atom& atom, unsigned char* destination);
void NuqQtAtomCopyDataFromTemplate(t_atom& atom, const void* source, size_t n);
void setAtomTimes(t_atom& atom, uint32_t seconds);
void setAtomWords16(t_atom& atom, size_t firstOffset, size_t secondOffset, uint16_t first, uint16_t second);

}  // namespace Nuq
