#pragma once

#include <cstdint>

class ThreadPool;

namespace GuiComponents {

// Samples along one axis of a picture reduced by factor: a box for every
// factor samples, the last one holding what is left.
int reducedSize(int size, int factor);

// Tightly packed host-order rows of width x height pixels of planes samples
// (3: RGB, 4: RGBA with an opaque alpha) into rows reducedSize(width) x
// reducedSize(height) of the same layout: each pixel the mean of its
// factor x factor box, rounded to the nearest code, the boxes at the right
// and bottom edges over the pixels they hold; alpha stays opaque. Bands of
// rows go to the pool when there is one. factor: 1 to 16.
void reduceRows(const uint16_t* rows, int width, int height, int planes, int factor, uint16_t* out, ThreadPool* pool);

}  // namespace GuiComponents
