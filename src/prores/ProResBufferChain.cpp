/*
 * Reads a linked chain of byte runs as one continuous stream. Cursors are node copies whose data
 * and count shrink as they advance, so the chain itself is never changed. Positions past the last
 * run become one shared cursor, recognised by its address, and reads there give 0.
 */
#include "prores/ProResBufferChain.h"

namespace {

// A real byte that keeps data readable at the end; its address, not its value, marks exhaustion.
const uint8_t exhaustedMarker = 0;

// Steps over empty nodes so that a live cursor always has a byte at data.
ProResBufferChain settle(ProResBufferChain cursor) {
  while (cursor.count == 0) {
    if (cursor.next == nullptr) return proResExhaustedCursor();
    cursor = *cursor.next;
  }
  return cursor;
}

}  // namespace

ProResBufferChain proResExhaustedCursor() { return ProResBufferChain{&exhaustedMarker, 0, nullptr}; }

bool proResCursorExhausted(const ProResBufferChain& cursor) { return cursor.data == &exhaustedMarker; }

ProResBufferChain proResChainCursorAt(const ProResBufferChain& chain, uint64_t offset) {
  ProResBufferChain cursor = chain;
  // With runs of 3 and 5 bytes, offset 4 becomes offset 1 in the second, and offset 8 is
  // exhausted.
  while (offset >= cursor.count) {
    offset -= cursor.count;
    if (cursor.next == nullptr) return proResExhaustedCursor();
    cursor = *cursor.next;
  }
  cursor.data += offset;
  cursor.count -= offset;
  return settle(cursor);
}

uint64_t proResChainBytesLeft(const ProResBufferChain& cursor) {
  uint64_t total = 0;
  for (const ProResBufferChain* node = &cursor; node != nullptr; node = node->next) total += node->count;
  return total;
}

uint8_t proResChainByte(const ProResBufferChain& cursor, uint64_t offset) {
  if (offset < cursor.count) return cursor.data[offset];
  const ProResBufferChain at = proResChainCursorAt(cursor, offset);
  return at.count != 0 ? at.data[0] : 0;
}

uint32_t proResChainBig16(const ProResBufferChain& cursor, uint64_t offset) {
  // Fetches each byte separately, so a field may straddle two runs.
  return (uint32_t(proResChainByte(cursor, offset)) << 8) | proResChainByte(cursor, offset + 1);
}

uint32_t proResChainBig32(const ProResBufferChain& cursor, uint64_t offset) {
  return (proResChainBig16(cursor, offset) << 16) | proResChainBig16(cursor, offset + 2);
}

void proResChainCopy(const ProResBufferChain& cursor, uint64_t count, uint8_t* out) {
  ProResBufferChain node = cursor;
  uint64_t done = 0;
  while (done < count) {
    // Reached for empty runs and for runs just used up, as count falls to 0 in both cases.
    if (node.count == 0) {
      if (node.next == nullptr) break;
      node = *node.next;
      continue;
    }
    const uint64_t take = node.count < count - done ? node.count : count - done;
    for (uint64_t i = 0; i < take; ++i) out[done + i] = node.data[i];
    done += take;
    node.data += take;
    node.count -= take;
  }
  for (; done < count; ++done) out[done] = 0;
}
