/*
 * Keeps finished tiles in a list ordered by last use, within a byte budget. keep stores a tile
 * with the size and time of its frame file; find compares them with the file's present ones and
 * drops the entry when they differ. mBytes is the sum of the bytes of the entries in the list,
 * which is why removal goes through erase.
 */
#include "app/browser/PreviewTileCache.h"

#include <algorithm>
#include <system_error>

namespace LMR {

namespace {

// Counts two bytes per sample: 1920 x 1080 with 3 planes gives 12,441,600. A negative width or
// height counts as 0, and the planes count as at least 1.
uint64_t textureBytes(const sefra::Texture& texture) {
  return uint64_t(std::max(texture.getWidth(), 0)) * uint64_t(std::max(texture.getHeight(), 0)) *
         uint64_t(std::max(texture.getColorPlanes(), 1)) * 2;
}

}  // namespace

PreviewTileCache::PreviewTileCache(uint64_t budgetBytes) : mBudget(budgetBytes) {}

std::string PreviewTileCache::keyOf(const std::string& path, const std::string& framePath, int frameIndex) {
  return path + '\n' + framePath + '\n' + std::to_string(frameIndex);
}

bool PreviewTileCache::stamp(const std::string& framePath, uintmax_t& size, std::filesystem::file_time_type& time) {
  std::error_code error;
  size = std::filesystem::file_size(framePath, error);
  if (error) return false;
  time = std::filesystem::last_write_time(framePath, error);
  return !error;
}

const PreviewTileCache::Tile* PreviewTileCache::find(const std::string& path, const std::string& framePath,
                                                     int frameIndex) {
  const std::string key = keyOf(path, framePath, frameIndex);
  const auto entry = std::find_if(mEntries.begin(), mEntries.end(), [&key](const Entry& e) { return e.key == key; });
  if (entry == mEntries.end()) return nullptr;
  uintmax_t size = 0;
  std::filesystem::file_time_type time;
  if (!stamp(framePath, size, time) || size != entry->fileSize || time != entry->fileTime) {
    erase(entry);
    return nullptr;
  }
  // A hit moves to the front, so eviction from the back takes the least recently used tile. splice
  // relinks the node without copying the tile; the returned pointer holds until that entry is
  // erased.
  mEntries.splice(mEntries.begin(), mEntries, entry);
  return &mEntries.front().tile;
}

void PreviewTileCache::keep(const std::string& path, const std::string& framePath, int frameIndex, Tile tile) {
  Entry entry;
  if (!stamp(framePath, entry.fileSize, entry.fileTime)) return;
  entry.key = keyOf(path, framePath, frameIndex);
  entry.bytes = textureBytes(tile.texture);
  // Must come before the eviction below, which would otherwise empty the whole cache for a tile
  // that can never fit.
  if (entry.bytes > mBudget) return;
  const auto old = std::find_if(mEntries.begin(), mEntries.end(), [&entry](const Entry& e) { return e.key == entry.key; });
  // The replaced tile goes first, so its bytes do not push out others. With a budget of 100, 80
  // held and 30 coming, the loop then drops tiles from the back until at most 70 remain.
  if (old != mEntries.end()) erase(old);
  while (!mEntries.empty() && mBytes + entry.bytes > mBudget) erase(std::prev(mEntries.end()));
  entry.tile = std::move(tile);
  mBytes += entry.bytes;
  mEntries.push_front(std::move(entry));
}

void PreviewTileCache::erase(std::list<Entry>::iterator entry) {
  mBytes -= entry->bytes;
  mEntries.erase(entry);
}

}  // namespace LMR
