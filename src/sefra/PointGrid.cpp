/*
 * Draws a grid of points through a display list. render replays the stored list when width and
 * height match those it was built for; otherwise it deletes the list, compiles a new one and
 * records the new size. The list belongs to the storage, which frees it at the end of its life.
 */
#include "sefra/PointGrid.h"

#include <GL/glew.h>

#include "base/ErrorValue.h"
#include "platform/gui/GlContext.h"
#include "sefra/GlError.h"

namespace sefra {

PointGridStorage::~PointGridStorage() {
  // The list lives in the shared contexts; free it when a context is current.
  if (mBuilt && Platform::currentGlContext()) glDeleteLists(mDisplayList, 1);
}

PointGrid::PointGrid(Gpu* gpu) : GpuProperty(gpu), sefraStorageProperty<PointGridStorage>(new PointGridStorage) {}

ErrorValue PointGrid::render(int32_t width, int32_t height, int32_t step) {
  ErrorValue result;
  if (step < 1) {
    result.set("Invalid point grid step %d.", step);
    result.append("Error rendering texture point grid.");
    return result;
  }
  PointGridStorage* storage = getStorage();
  try {
    // Set outside the list, so it applies to replayed and newly compiled grids alike.
    glPointSize(1.0f);
    if (storage->mBuilt && storage->mWidth == width && storage->mHeight == height) {
      glCallList(storage->mDisplayList);
      return result;
    }
    if (storage->mBuilt) {
      glDeleteLists(storage->mDisplayList, 1);
      storage->mDisplayList = 0;
      storage->mBuilt = false;
    }
    storage->mDisplayList = glGenLists(1);
    // Compiling and executing at once makes the first call draw too, without a separate
    // glCallList.
    glNewList(storage->mDisplayList, GL_COMPILE_AND_EXECUTE);
    glBegin(GL_POINTS);
    // Points start at 0 and stay below the size: a width of 5 with step 2 gives x = 0, 2 and 4.
    for (int32_t y = 0; y < height; y += step) {
      for (int32_t x = 0; x < width; x += step) {
        glTexCoord2i(x, y);
        glVertex2i(x, y);
      }
    }
    glEnd();
    glEndList();
    checkGlError();
    // Reached only when the check above does not throw; after an error the next call compiles
    // again.
    storage->mBuilt = true;
    storage->mWidth = width;
    storage->mHeight = height;
  } catch (const ErrorValue& error) {
    result = error;
    result.append("Error rendering texture point grid.");
  }
  return result;
}

}  // namespace sefra
