#pragma once

#include <cstdint>
#include <mutex>

// A table of fixed-size entries in a growing list of equal memory blocks:
// appending never moves earlier entries. Only the block list is guarded;
// appends and the read cursor belong to one thread.
class BlockBuffer {
 public:
  BlockBuffer(uint32_t entrySize, uint32_t blockSize);
  virtual ~BlockBuffer();
  BlockBuffer(const BlockBuffer&) = delete;
  BlockBuffer& operator=(const BlockBuffer&) = delete;

  void addBlock();
  void reserve(uint32_t blocks);
  void append(const void* entry);

  unsigned char* entryAddress(uint32_t index) const;
  unsigned char* nextFreeEntry() const { return entryAddress(entryCount); }
  unsigned char* entryFrom(unsigned char* address, uint32_t index) const { return address + index * entrySize; }

  unsigned char* seek(uint32_t index);
  unsigned char* next();
  void rewind();

  uint32_t entries() const { return entryCount; }
  uint32_t capacity() const { return blockCount * entriesPerBlock; }
  uint32_t fullBlocks() const { return entryCount / entriesPerBlock; }
  uint32_t blocks() const { return blockCount; }

 private:
  struct Node {
    unsigned char* block;
    Node* next;
  };

  Node* firstNode = nullptr;
  Node* lastNode = nullptr;
  mutable std::mutex listLock;
  uint32_t entryCount = 0;
  uint32_t entrySize;
  uint32_t blockSize;
  uint32_t entriesPerBlock;
  uint32_t blockCount = 0;
  uint32_t readIndex = 0;
  bool restart = true;
  unsigned char* readAddress = nullptr;
};
