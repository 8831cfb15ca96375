/*
 * Stores entries in linked blocks and finds one by walking to its block and then indexing within
 * it. Appending writes at the entry count and adds a block when the capacity is used up, while a
 * separate cursor serves sequential reading.
 */
#include "clips/quicktime/BlockBuffer.h"

#include <cstring>
#include <new>

BlockBuffer::BlockBuffer(uint32_t entrySize, uint32_t blockSize)
    : entrySize(entrySize), blockSize(blockSize), entriesPerBlock(entrySize != 0 ? blockSize / entrySize : 0) {
  for (int i = 0; i < 3; ++i) addBlock();
}

BlockBuffer::~BlockBuffer() {
  std::lock_guard<std::mutex> hold(listLock);
  while (firstNode != nullptr) {
    Node* node = firstNode;
    firstNode = node->next;
    delete[] node->block;
    delete node;
  }
}

void BlockBuffer::addBlock() {
  std::lock_guard<std::mutex> hold(listLock);
  Node* node = new (std::nothrow) Node{nullptr, nullptr};
  if (node == nullptr) return;
  // A block that could not be allocated still keeps its node and is counted, so later blocks hold
  // their index ranges; entryAddress returns null for its entries.
  node->block = new (std::nothrow) unsigned char[blockSize];
  if (lastNode != nullptr) lastNode->next = node;
  lastNode = node;
  if (firstNode == nullptr) firstNode = node;
  ++blockCount;
}

void BlockBuffer::reserve(uint32_t blocks) {
  while (blockCount < blocks) addBlock();
}

void BlockBuffer::append(const void* entry) {
  if (capacity() == entryCount) addBlock();
  unsigned char* at = entryAddress(entryCount);
  // Without memory for the slot the entry is dropped and the count stays unchanged.
  if (at == nullptr) return;
  std::memcpy(at, entry, entrySize);
  ++entryCount;
}

unsigned char* BlockBuffer::entryAddress(uint32_t index) const {
  if (entriesPerBlock == 0) return nullptr;
  std::lock_guard<std::mutex> hold(listLock);
  const Node* node = firstNode;
  // With 100 entries per block, index 250 takes two steps and is entry 50 of the third block.
  for (uint32_t b = index / entriesPerBlock; b > 0 && node != nullptr; --b) node = node->next;
  if (node == nullptr || node->block == nullptr) return nullptr;
  return node->block + (index % entriesPerBlock) * entrySize;
}

unsigned char* BlockBuffer::seek(uint32_t index) {
  readIndex = index;
  restart = false;
  readAddress = entryAddress(index);
  return readAddress;
}

// The first call after construction or rewind() gives entry 0; after seek(i) it gives i + 1. The
// entry count is not checked, so the caller must know when to stop.
unsigned char* BlockBuffer::next() {
  if (restart) {
    restart = false;
    readIndex = 0;
    readAddress = entryAddress(0);
    return readAddress;
  }
  ++readIndex;
  if (readIndex % entriesPerBlock == 0)
    readAddress = entryAddress(readIndex);
  else if (readAddress != nullptr)
    readAddress += entrySize;
  return readAddress;
}

void BlockBuffer::rewind() {
  readIndex = 0;
  restart = true;
}
