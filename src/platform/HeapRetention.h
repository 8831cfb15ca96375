#pragma once

#include <cstddef>

namespace Platform {

// Lets the heap keep up to `bytes` of freed memory at its top instead of
// handing it back to the system at once. Memory handed back and asked for
// again costs a page fault a page; a loop that frees and reallocates the
// same working memory every frame pays that on every frame.
void retainFreedHeapMemory(std::size_t bytes);

// Faults in `bytes` of heap memory, in blocks small enough to come from the
// heap, and frees it again: kept at the heap's top (within what
// retainFreedHeapMemory lets it keep), it is handed out later without a
// fault a page. Work whose memory grows in steps (a frame that draws more
// than any before it) then finds its pages ready.
void prefaultHeapMemory(std::size_t bytes);

}  // namespace Platform
