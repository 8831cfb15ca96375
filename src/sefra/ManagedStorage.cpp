/*
 * Keeps an atomic handle count that starts at 0 and hands out serial numbers from 1; deleting the
 * object is left to the caller that gets true from releaseRef.
 */
#include "sefra/ManagedStorage.h"

namespace {

std::atomic<int32_t> gSerialCounter{0};

}  // namespace

sefraManagedStorage::sefraManagedStorage() : mSerialNumber(gSerialCounter.fetch_add(1) + 1) {}

sefraManagedStorage::~sefraManagedStorage() = default;

void sefraManagedStorage::addRef() { mRefCount.fetch_add(1, std::memory_order_relaxed); }

// fetch_sub returns the count before the drop, so 1 marks the last reference.
bool sefraManagedStorage::releaseRef() { return mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }

uint32_t sefraManagedStorage::getRefCount() const { return mRefCount.load(std::memory_order_acquire); }
