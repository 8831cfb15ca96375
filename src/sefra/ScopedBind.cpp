/*
 * A constructor that throws leaves no guard to destroy, so unbind runs only after a bind that
 * succeeded.
 */
#include "sefra/ScopedBind.h"

#include "base/ErrorValue.h"
#include "sefra/BindableProperty.h"

namespace sefra {

scoped_bind::scoped_bind(BindableProperty* bindable, int32_t unit) : mBindable(bindable) {
  ErrorValue result = mBindable->bind(unit);
  if (result.isError) throw result;
}

scoped_bind::~scoped_bind() { mBindable->unbind(); }

}  // namespace sefra
