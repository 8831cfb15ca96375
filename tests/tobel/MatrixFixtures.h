#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/matrix.h"

// Matrices and raw files for the library's tests.
namespace Fixtures {

// A matrix of lines x columns allocated with the readers' alignment (its
// lines are padded), filled line by line from values when given.
template <class T>
Tobel::matrix<T> makeMatrix(int32_t lines, int32_t columns, const std::vector<T>& values = {}) {
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::matrix<T> m(lines, columns, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
  if (!values.empty())
    for (int32_t y = 0; y < lines; ++y)
      for (int32_t x = 0; x < columns; ++x) m.line(y)[x] = values[static_cast<size_t>(y * columns + x)];
  return m;
}

// The AOI's elements line by line.
template <class T>
std::vector<T> elements(const Tobel::matrix<T>& m) {
  std::vector<T> out;
  for (int32_t y = 0; y < m.m_aoi.dy; ++y)
    for (int32_t x = 0; x < m.m_aoi.dx; ++x) out.push_back(m.line(y)[x]);
  return out;
}

template <class T>
void writeRaw(const std::filesystem::path& path, const std::vector<T>& values) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
}

template <class T>
std::vector<T> readRaw(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<T> values(bytes.size() / sizeof(T));
  if (!values.empty()) std::memcpy(static_cast<void*>(values.data()), bytes.data(), values.size() * sizeof(T));
  return values;
}

// Runs data/tobel_oracle.py with the task and the folder; true on success.
bool runOracle(const std::string& task, const std::filesystem::path& folder);

}  // namespace Fixtures
