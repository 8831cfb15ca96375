#pragma once

// Compressed input as a chain of byte runs; also used as a read cursor.
// Bytes beyond the end of the chain read as 0.

#include <cstdint>

struct ProResBufferChain {
  const uint8_t* data;
  uint64_t count;
  const ProResBufferChain* next;
};

// The cursor every exhausted read position shares.
ProResBufferChain proResExhaustedCursor();
bool proResCursorExhausted(const ProResBufferChain& cursor);

// The cursor at a byte offset, or the exhausted cursor past the end.
ProResBufferChain proResChainCursorAt(const ProResBufferChain& chain, uint64_t offset);
// All bytes from the cursor to the end of the chain.
uint64_t proResChainBytesLeft(const ProResBufferChain& cursor);
// The byte at an offset from the cursor; 0 beyond the end.
uint8_t proResChainByte(const ProResBufferChain& cursor, uint64_t offset);
uint32_t proResChainBig16(const ProResBufferChain& cursor, uint64_t offset);
uint32_t proResChainBig32(const ProResBufferChain& cursor, uint64_t offset);
// Copies count bytes from the cursor, zeros past the end.
void proResChainCopy(const ProResBufferChain& cursor, uint64_t count, uint8_t* out);
