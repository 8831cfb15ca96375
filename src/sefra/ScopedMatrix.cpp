/*
 * Works on the stack of the current matrix mode, so the same mode must be set again when the guard
 * ends.
 */
#include "sefra/ScopedMatrix.h"

#include <GL/glew.h>

namespace sefra {

scoped_matrix::scoped_matrix() { glPushMatrix(); }

scoped_matrix::~scoped_matrix() { glPopMatrix(); }

}  // namespace sefra
