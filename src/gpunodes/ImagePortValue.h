#pragma once

namespace Tobel {
template <class T>
class img;
}

namespace sefra {

// How image ports hold their images: as views of the producer's planes.
class ImagePortValue {
 public:
  // The port's image becomes a view of the source's planes; no pixel is copied.
  template <class T>
  static void store(Tobel::img<T>& port, const Tobel::img<T>& source);
  // As store, from the library's default alignment, for copies of ports.
  template <class T>
  static void copy(Tobel::img<T>& port, const Tobel::img<T>& source);
  // Gives up the planes: no colours, 0 x 0, the allocation alignment
  // {64, 16, 0, 8, 1}.
  template <class T>
  static void release(Tobel::img<T>& port);
};

}  // namespace sefra
