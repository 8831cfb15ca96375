/*
 * Counts binds per thread, so that a repeated bind on the same unit and its matching unbind only
 * change the count and call neither doBind nor doUnbind. The counts live in the storage that
 * copies of the object share, and bind, unbind and both getters hold its mutex throughout.
 */
#include "sefra/BindableProperty.h"

#include "base/ErrorValue.h"

namespace sefra {

BindableProperty::BindableProperty() : sefraStorageProperty<BindableStorage>(new BindableStorage) {}

ErrorValue BindableProperty::bind(int32_t unit) {
  BindableStorage* storage = getStorage();
  boost::mutex::scoped_lock lock(storage->getBindingMutex());
  BindableStorage::State& state = storage->stateOfCurrentThread();
  ErrorValue result;
  if (state.count > 0) {
    if (state.unit == unit) {
      ++state.count;
      return result;
    }
    result.set("Property is already bound on unit %d (!= %d).", state.unit, unit);
  } else {
    // Runs with the binding mutex held. That mutex is not recursive, so a doBind or doUnbind that
    // called back into this object's bind, unbind or getters would deadlock.
    result = doBind(unit);
    if (result.isError) {
      // Nothing is bound in GL, so nothing may count as bound.
      storage->forgetCurrentThread();
    } else {
      state.count = 1;
      state.unit = unit;
    }
  }
  result.append("Error binding texture.");
  return result;
}

ErrorValue BindableProperty::unbind() {
  BindableStorage* storage = getStorage();
  boost::mutex::scoped_lock lock(storage->getBindingMutex());
  BindableStorage::State& state = storage->stateOfCurrentThread();
  if (state.count > 1) {
    --state.count;
    return ErrorValue();
  }
  ErrorValue result = doUnbind(state.unit);
  // After a failed unbind the entry keeps its count and unit, so the object still counts as bound
  // and unbind can be tried again.
  if (!result.isError) storage->forgetCurrentThread();
  result.append("Error unbinding texture.");
  return result;
}

uint32_t BindableProperty::getBindCount() {
  BindableStorage* storage = getStorage();
  boost::mutex::scoped_lock lock(storage->getBindingMutex());
  // The lookup inserts a zeroed entry for a thread that has none, so even this read changes the
  // map and needs the lock.
  return storage->stateOfCurrentThread().count;
}

int32_t BindableProperty::getBoundUnit() {
  BindableStorage* storage = getStorage();
  boost::mutex::scoped_lock lock(storage->getBindingMutex());
  return storage->stateOfCurrentThread().unit;
}

}  // namespace sefra
