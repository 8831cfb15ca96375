// Where handles, writer configurations and their shared template buffers come
// from: the heap, or one block set up once for a fixed number of clips.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "clips/mxf/KovaMxfFile.h"

namespace {

// A slot takes kSlotBase bytes plus kSlotPerBodyPartition for each body partition. Both numbers
// are multiples of 16, so each slot start keeps the 16-byte alignment of the block, which the
// record offsets below rely on; a change to either has to preserve that.
constexpr uint64_t kSlotBase = 963472;
constexpr uint64_t kSlotPerBodyPartition = 1984;
constexpr uint32_t kFramesPerBodyPartition = 120;
constexpr uint64_t kSharedBufferSize = 8192;

// Rounds up to the next multiple of 16: 17 becomes 32, while 16 stays 16.
constexpr uint64_t align16(uint64_t n) { return (n + 15) & ~uint64_t(15); }

// A slot: the configuration, its shared template record and buffer, then
// the handle; the rest of the slot is the room the clip's tables are sized by.
constexpr uint64_t kConfigAt = 0;
constexpr uint64_t kSharedAt = align16(kConfigAt + sizeof(kovamxf_builder_t));
constexpr uint64_t kBufferAt = align16(kSharedAt + sizeof(kovamxf_cp_template_t));
constexpr uint64_t kHandleAt = align16(kBufferAt + kSharedBufferSize);
static_assert(kHandleAt + sizeof(kovamxf_file_t) <= kSlotBase, "a pool slot holds its records");
static_assert(alignof(kovamxf_builder_t) <= 16 && alignof(kovamxf_file_t) <= 16 && alignof(kovamxf_cp_template_t) <= 16,
              "records at 16-byte offsets are aligned");

// The two flags are taken and cleared independently, so a clip's handle and its configuration may
// sit in different slots. The shared template has no flag because it is handed out with the
// configuration.
struct SlotUse {
  bool config = false;
  bool handle = false;
};

// Process-wide and unguarded: set-up and teardown belong to one thread,
// before the first handle and after the last.
struct StaticPool {
  // Non-null is what switches the allocators below from the heap to the pool.
  uint8_t* block = nullptr;
  uint64_t slot_size = 0;
  uint32_t frame_count = 0;
  uint32_t partition_capacity = 0;
  std::vector<SlotUse> slots;
};

StaticPool g_pool;

bool pool_mode() { return g_pool.block != nullptr; }

uint8_t* slot_start(size_t slot) { return g_pool.block + slot * g_pool.slot_size; }

// The slot whose record at `at` is `record`, or -1 when it is no slot's.
long slot_of(const void* record, uint64_t at) {
  // In heap mode this is -1 for everything, which is how the free routines recognise a heap
  // record.
  if (!pool_mode() || !record) return -1;
  const auto* p = static_cast<const uint8_t*>(record);
  if (p < g_pool.block || p >= g_pool.block + g_pool.slots.size() * g_pool.slot_size) return -1;
  const uint64_t offset = uint64_t(p - g_pool.block);
  // The remainder tells which record of a slot the pointer hits, the quotient which slot. With
  // slots of 981328 bytes, offset 1962656 has remainder 0 and quotient 2, so it is the
  // configuration of slot 2.
  if (offset % g_pool.slot_size != at) return -1;
  return long(offset / g_pool.slot_size);
}

kovamxf_file_t* slot_handle(size_t slot) { return reinterpret_cast<kovamxf_file_t*>(slot_start(slot) + kHandleAt); }

kovamxf_builder_t* slot_config(size_t slot) {
  return reinterpret_cast<kovamxf_builder_t*>(slot_start(slot) + kConfigAt);
}

}  // namespace

namespace kovamxf_detail {

uint32_t partition_capacity() { return pool_mode() ? g_pool.partition_capacity : KOVAMXF_HEAP_PARTITION_CAPACITY; }

uint8_t* shared_buffer_storage(kovamxf_cp_template_t* record, uint64_t size) {
  // The record's own address decides where its buffer comes from: a template inside a slot gets
  // that slot's buffer, any other one gets zeroed heap memory.
  const long slot = slot_of(record, kSharedAt);
  if (slot < 0) return static_cast<uint8_t*>(std::calloc(1, size));
  if (size > kSharedBufferSize) return nullptr;
  uint8_t* buffer = slot_start(size_t(slot)) + kBufferAt;
  // Clears the whole buffer, not just the size asked for, so no bytes of an earlier clip in this
  // slot remain.
  std::memset(buffer, 0, kSharedBufferSize);
  return buffer;
}

void shared_buffer_storage_free(kovamxf_cp_template_t* record) {
  // A slot's buffer is part of the one block and must not reach free() on its own.
  if (slot_of(record, kSharedAt) < 0) std::free(record->header);
}

}  // namespace kovamxf_detail

int32_t kovamxf_static_init(uint32_t max_clip_count, uint32_t frame_count) {
  if (max_clip_count == 0) {
    kovamxf_log(0, "%s: max_clip_count can not be 0", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (frame_count == 0) {
    kovamxf_log(0, "%s: frame count needed for multi body partition", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // A second set-up would orphan the handles of the first.
  if (pool_mode()) {
    kovamxf_log(0, "%s: static buffer already set up", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // The extra one covers a partly filled last partition: 119 frames give 1, 120 give 2 and 1000
  // give 9, for a slot of 963472 + 9 * 1984 = 981328 bytes.
  const uint32_t k = frame_count / kFramesPerBodyPartition + 1;
  const uint64_t slot_size = kSlotBase + kSlotPerBodyPartition * k;
  // A total past the address space is an allocation that cannot be had,
  // not a smaller block by wrap-around.
  const bool fits = slot_size <= UINT64_MAX / max_clip_count;
  const uint64_t total = fits ? uint64_t(max_clip_count) * slot_size : UINT64_MAX;
  auto* block = fits ? static_cast<uint8_t*>(std::malloc(total)) : nullptr;
  try {
    // The flag table can fail to allocate after the block succeeded; the block is then given back
    // and g_pool.block stays null, so the heap remains in use.
    if (block) g_pool.slots.assign(max_clip_count, SlotUse{});
  } catch (const std::bad_alloc&) {
    std::free(block);
    block = nullptr;
  }
  if (!block) {
    kovamxf_log(0, "%s: could not allocate %lu bytes for static buffer", __func__, static_cast<unsigned long>(total));
    return KOVAMXF_ERR_ALLOC;
  }
  kovamxf_log(5, "%s: allocated %lu bytes static buffer", __func__, static_cast<unsigned long>(total));
  g_pool.block = block;
  g_pool.slot_size = slot_size;
  g_pool.frame_count = frame_count;
  g_pool.partition_capacity = k;
  return 0;
}

void kovamxf_static_exit() {
  if (!pool_mode()) return;
  // Only flagged slots hold constructed objects; the others are raw memory and must not be touched
  // as records. The two passes bring every open handle to its cleanup before this function
  // destroys the first configuration, whichever slots they occupy.
  for (size_t slot = 0; slot < g_pool.slots.size(); ++slot)
    if (g_pool.slots[slot].handle) kovamxf_file_cleanup(slot_handle(slot));
  for (size_t slot = 0; slot < g_pool.slots.size(); ++slot)
    if (g_pool.slots[slot].config) kovamxf_builder_destroy(slot_config(slot));
  std::memset(g_pool.block, 0, g_pool.slots.size() * g_pool.slot_size);
  std::free(g_pool.block);
  // Back to heap mode, after which a new set-up is accepted.
  g_pool = StaticPool{};
}

// Takes the lowest free slot. A full pool gives null and does not fall back to the heap.
kovamxf_file_t* kovamxf_file_alloc() {
  if (!pool_mode()) return new (std::nothrow) kovamxf_file_t();
  for (size_t slot = 0; slot < g_pool.slots.size(); ++slot) {
    if (g_pool.slots[slot].handle) continue;
    g_pool.slots[slot].handle = true;
    return new (slot_handle(slot)) kovamxf_file_t();
  }
  return nullptr;
}

// A null handle belongs to no slot and ends in delete, which ignores it.
void kovamxf_file_free(kovamxf_file_t* file) {
  const long slot = slot_of(file, kHandleAt);
  if (slot < 0) {
    delete file;
    return;
  }
  // The memory stays with the pool, so only the destructor runs; clearing the flag then lets the
  // next allocation construct over it.
  file->~kovamxf_file_t();
  g_pool.slots[size_t(slot)].handle = false;
}

kovamxf_builder_t* kovamxf_config_alloc() {
  if (!pool_mode()) {
    auto* config = new (std::nothrow) kovamxf_builder_t();
    if (config) config->frame_limit = KOVAMXF_DEFAULT_FRAME_LIMIT;
    return config;
  }
  for (size_t slot = 0; slot < g_pool.slots.size(); ++slot) {
    if (g_pool.slots[slot].config) continue;
    g_pool.slots[slot].config = true;
    auto* config = new (slot_config(slot)) kovamxf_builder_t();
    // Built anew with each configuration and tied to the buffer of the same slot, so a pool
    // configuration arrives with its template attached.
    auto* shared = new (slot_start(slot) + kSharedAt) kovamxf_cp_template_t();
    shared->header = slot_start(slot) + kBufferAt;
    shared->header_length = kSharedBufferSize;
    config->cp_template = shared;
    // The slot was sized for this many frames, hence not the default limit of the heap case.
    config->frame_limit = g_pool.frame_count;
    return config;
  }
  return nullptr;
}

void kovamxf_config_free(kovamxf_builder_t* config) {
  const long slot = slot_of(config, kConfigAt);
  if (slot < 0) {
    delete config;
    return;
  }
  config->~kovamxf_builder_t();
  g_pool.slots[size_t(slot)].config = false;
}

// Pool configurations already carry a template, so separate ones exist in heap mode only.
kovamxf_cp_template_t* kovamxf_shared_buffer_new() {
  if (pool_mode()) return nullptr;
  return new (std::nothrow) kovamxf_cp_template_t();
}

void kovamxf_shared_buffer_release(kovamxf_cp_template_t* record) {
  // A count of 0 is left alone instead of being decremented below zero. Going from 2 to 1 returns
  // here; only the step from 1 to 0 goes on to release.
  if (!record || record->references == 0 || --record->references > 0) return;
  // A slot's template lives until its slot is reused or the pool ends, so nothing is freed for it.
  if (slot_of(record, kSharedAt) >= 0) return;
  kovamxf_cp_template_free(record);
  delete record;
}
