#pragma once

#include <cstddef>

namespace Platform {

// Lets the heap keep up to `bytes` of freed memory at its top instead of
// handing it back to the system at once. Memory handed back and asked for
// again costs a page fault a page; a loop that frees and reallocates the
// same working memory every frame pays that on every frame.
void retainFreedHeapMemory(std::size_t bytes);

// Hands every freed page the heap keeps, in every thread's arena, back to
// the system: for a quiet moment, after which the next work may fault in
// again what it uses.
void giveBackFreedHeapMemory();

}  // namespace Platform
