/*
 * Holds the out-of-line virtual destructor, so the vtable has one home.
 */
#include "base/ElementId.h"

ElementId::~ElementId() = default;
