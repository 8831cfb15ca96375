#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "metadata/KovaRawHeader.h"
#include "sefra/Texture.h"

namespace LMR {

// The clip browser's finished tiles, by clip and frame (a sequence's frame
// file, a movie's frame index), so that a tile asked for again is not
// decoded again. A tile counts only while its frame file keeps the size and
// time it had; the oldest tiles go first once the textures pass the budget.
// One thread uses an instance.
class PreviewTileCache {
 public:
  struct Tile {
    sefra::Texture texture{nullptr};
    std::vector<std::string> summary;
    KovaRawHeader header;
    std::map<std::string, std::string> metadata;
    // The frame shown and the clip's frame count, as the tile is told them.
    int frameIndex = -1;
    int frameCount = 1;
  };

  explicit PreviewTileCache(uint64_t budgetBytes);

  // The tile kept for the item, frame file and requested frame, or null.
  const Tile* find(const std::string& path, const std::string& framePath, int frameIndex);
  void keep(const std::string& path, const std::string& framePath, int frameIndex, Tile tile);

  // The file's size and time; false when it cannot be read.
  static bool stamp(const std::string& framePath, uintmax_t& size, std::filesystem::file_time_type& time);

 private:
  struct Entry {
    std::string key;
    uintmax_t fileSize = 0;
    std::filesystem::file_time_type fileTime;
    uint64_t bytes = 0;
    Tile tile;
  };

  static std::string keyOf(const std::string& path, const std::string& framePath, int frameIndex);
  void erase(std::list<Entry>::iterator entry);

  uint64_t mBudget;
  uint64_t mBytes = 0;
  // Newest first.
  std::list<Entry> mEntries;
};

}  // namespace LMR
